#include "tools/BEMFfiles.h"

#include <cctype>
#include <cstdio>
#include <optional>
#include <string_view>

namespace {
bool IsEndLine(const std::string& line) { return Contains(ToLower(line), "[end]"); }

// First line at or after `from` that ends a block; lines.size() when none.
size_t FindEndLine(const TextLines& lines, size_t from)
{
    while (from < lines.size() && !IsEndLine(lines[from]))
        ++from;
    return from;
}

// The motor type's name: the header's text between its first ':' and its
// first ']', without outer blanks.
std::string HeaderName(const std::string& line)
{
    const size_t colon = line.find(':');
    const size_t bracket = line.find(']');
    if (colon == std::string::npos || bracket == std::string::npos || bracket <= colon)
        return {};
    return std::string(Trim(std::string_view(line).substr(colon + 1, bracket - colon - 1)));
}

// Leading hexadecimal digits of `text` (blanks at both ends removed), at most
// `maxDigits`; none when the text does not start with one.
std::optional<uint32_t> ReadHex(std::string_view text, size_t maxDigits)
{
    const std::string_view trimmed = Trim(text);
    uint32_t value = 0;
    size_t digits = 0;
    while (digits < trimmed.size() && digits < maxDigits && std::isxdigit(static_cast<unsigned char>(trimmed[digits]))) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(trimmed[digits])));
        value = value * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
        ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    return value;
}

// A register line: the index from the four characters after the line's
// first blank, the subindex from the two after its first full stop.
void ReadRegisterLine(const std::string& line, BEMFregister& reg)
{
    const size_t blank = line.find(' ');
    if (blank != std::string::npos)
        if (std::optional<uint32_t> index = ReadHex(std::string_view(line).substr(blank + 1, 4), 4))
            reg.index = *index;
    const size_t stop = line.find('.');
    if (stop != std::string::npos)
        if (std::optional<uint32_t> subIndex = ReadHex(std::string_view(line).substr(stop + 1, 2), 2))
            reg.subIndex = *subIndex;
}
}  // namespace

MTlist ReadMotorTypes(const TextLines& lines)
{
    MTlist types;
    size_t i = 0;
    while (i < lines.size() && types.size() < static_cast<size_t>(MotorTypeLimit)) {
        if (!Contains(ToLower(lines[i]), "[motortype:")) {
            ++i;
            continue;
        }
        const size_t end = FindEndLine(lines, i);
        if (end == lines.size())
            break;
        MTstruct type;
        type.name = HeaderName(lines[i]);
        for (size_t k = i; k < end; ++k) {
            const std::string lower = ToLower(lines[k]);
            for (auto [key, field] : {std::pair{"ke", &type.ke}, std::pair{"lm", &type.lm}, std::pair{"rm", &type.rm}}) {
                const size_t at = lower.find(key);
                if (at != std::string::npos)
                    *field = Trim(std::string_view(lines[k]).substr(at + 2));
            }
        }
        types.push_back(type);
        i = end + 1;
    }
    return types;
}

std::string DeviceSectionHeader(uint32_t vendorId, uint32_t productId)
{
    char header[48];
    std::snprintf(header, sizeof header, "[VID/PID=%04X/%04X]", static_cast<unsigned>(vendorId),
                  static_cast<unsigned>(productId));
    return header;
}

DeviceSection ReadRegisterObjects(const TextLines& lines, uint32_t vendorId, uint32_t productId,
                                  BEMFregisters& registers)
{
    for (BEMFregister& reg : registers)
        reg.index = reg.subIndex = 0;
    const std::string header = DeviceSectionHeader(vendorId, productId);
    size_t first = 0;
    while (first < lines.size() && !Contains(lines[first], header))
        ++first;
    if (first == lines.size())
        return DeviceSection::Missing;
    const size_t end = FindEndLine(lines, first);
    if (end == lines.size())
        return DeviceSection::Unterminated;
    for (size_t k = first; k < end; ++k)
        for (int r = 0; r < BEMFregisterCount; ++r)
            if (Contains(lines[k], BEMFregisterNames[r]))
                ReadRegisterLine(lines[k], registers[r]);
    return DeviceSection::Read;
}
