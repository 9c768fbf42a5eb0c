#include "pages/WriteEncoding.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "od/CODictionary.h"
#include "pages/ValueEntry.h"

namespace {

struct IntegerType {
    std::string_view Name;
    bool Signed;
    int Width; // bits of the value's range
    int Bytes; // bytes on the link
};

constexpr IntegerType IntegerTypes[] = {
    {"INTEGER8", true, 8, 1},     {"UNSIGNED8", false, 8, 1},   {"INTEGER16", true, 16, 2},
    {"UNSIGNED16", false, 16, 2}, {"INTEGER24", true, 24, 4},   {"INTEGER32", true, 32, 4},
    {"UNSIGNED24", false, 24, 4}, {"UNSIGNED32", false, 32, 4}, {"INTEGER40", true, 40, 8},
    {"INTEGER48", true, 48, 8},   {"INTEGER56", true, 56, 8},   {"INTEGER64", true, 64, 8},
    {"UNSIGNED40", false, 40, 8}, {"UNSIGNED48", false, 48, 8}, {"UNSIGNED56", false, 56, 8},
    {"UNSIGNED64", false, 64, 8},
};

// A whole text as an integer: an optional plus sign, or a minus sign in
// radix 10, then digits of the radix to its end. Magnitude beyond 64 bits
// fails. Where `hexPrefix` allows it, "0x" or "0X" before the digits makes
// them hexadecimal, in either radix.
struct ParsedInteger {
    bool Ok = false;
    bool Overflow = false;
    bool Negative = false;
    uint64_t Magnitude = 0;
};

ParsedInteger ParseInteger(std::string_view text, int radix, bool hexPrefix)
{
    ParsedInteger parsed;
    if (radix == 10 && !text.empty() && text[0] == '-') {
        parsed.Negative = true;
        text.remove_prefix(1);
    } else if (!text.empty() && text[0] == '+') {
        text.remove_prefix(1);
    }
    if (radix != 10 && radix != 16)
        return parsed;
    if (hexPrefix && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        radix = 16;
    }
    if (text.empty())
        return parsed;
    for (char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (radix == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (radix == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return parsed;
        const uint64_t base = static_cast<uint64_t>(radix);
        if (parsed.Magnitude > (UINT64_MAX - static_cast<uint64_t>(digit)) / base)
            parsed.Overflow = true;
        else
            parsed.Magnitude = parsed.Magnitude * base + static_cast<uint64_t>(digit);
    }
    parsed.Ok = true;
    return parsed;
}

uint64_t MaxOfWidth(int width)
{
    return width >= 64 ? UINT64_MAX : (1ULL << width) - 1;
}

// Where a prefix names hexadecimal digits as the short integer readings take
// them: before the digits of every type up to 32 bits in radix 16, and of
// the signed ones in radix 10. The 40- to 64-bit types read hexadecimal
// digits only, so there "0x10" stays no number rather than a wrong one.
bool TakesHexPrefix(const IntegerType& type, int radix)
{
    return type.Width <= 32 && (radix == 16 || type.Signed);
}

// The value of an integer type, or a reason why there is none.
EncodeResult IntegerValue(const IntegerType& type, std::string_view text, int radix, uint64_t& pattern)
{
    const ParsedInteger parsed = ParseInteger(text, radix, TakesHexPrefix(type, radix));
    if (!parsed.Ok)
        return EncodeResult::NotANumber;
    if (parsed.Overflow)
        return EncodeResult::OutOfRange;
    const uint64_t widthMax = MaxOfWidth(type.Width);
    if (!type.Signed) {
        if (parsed.Negative && parsed.Magnitude != 0)
            return EncodeResult::OutOfRange;
        if (parsed.Magnitude > widthMax)
            return EncodeResult::OutOfRange;
        pattern = parsed.Magnitude;
        return EncodeResult::Encoded;
    }
    const uint64_t positiveMax = widthMax >> 1; // 2^(w-1) - 1
    if (radix == 10) {
        if (parsed.Negative ? parsed.Magnitude > positiveMax + 1 : parsed.Magnitude > positiveMax)
            return EncodeResult::OutOfRange;
        pattern = parsed.Negative ? 0 - parsed.Magnitude : parsed.Magnitude;
        return EncodeResult::Encoded;
    }
    // Hexadecimal: the bits within the width, or an already sign-extended pattern.
    const int64_t asSigned = static_cast<int64_t>(parsed.Magnitude);
    const int64_t lowest = -static_cast<int64_t>(positiveMax) - 1;
    if (parsed.Magnitude <= widthMax)
        pattern = static_cast<uint64_t>(
            FitValueToWidth(static_cast<int64_t>(parsed.Magnitude), TValueClass::Signed, type.Width));
    else if (asSigned < 0 && asSigned >= lowest)
        pattern = parsed.Magnitude;
    else
        return EncodeResult::OutOfRange;
    return EncodeResult::Encoded;
}

// A whole decimal floating-point text (optional sign, digits with an
// optional point and fraction, optional exponent), independent of locale.
EncodeResult RealValue(std::string_view text, double& value)
{
    if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    if (text.empty())
        return EncodeResult::NotANumber;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value, std::chars_format::general);
    if (ptr != end || error == std::errc::invalid_argument)
        return EncodeResult::NotANumber;
    if (error == std::errc::result_out_of_range || !std::isfinite(value))
        return EncodeResult::OutOfRange;
    return EncodeResult::Encoded;
}

// Spaces, tabs and line ends around a typed number change nothing of it;
// any other control character leaves the text no number, not a number read
// from what the user did not see.
std::string_view TrimSpacesTabsAndLineEnds(std::string_view text)
{
    constexpr std::string_view around = " \t\r\n";
    const size_t begin = text.find_first_not_of(around);
    if (begin == std::string_view::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(around) + 1 - begin);
}

} // namespace

EncodeResult EncodeWriteValue(std::string_view typeText, std::string_view valueText, int radix, COData& out)
{
    out.Clear();
    valueText = TrimSpacesTabsAndLineEnds(valueText);
    if (typeText == "BOOLEAN") {
        uint64_t value = 0;
        const EncodeResult result = IntegerValue({"BOOLEAN", false, 1, 1}, valueText, radix, value);
        if (result == EncodeResult::Encoded)
            out.SetU8(static_cast<uint8_t>(value));
        return result;
    }
    if (typeText == "REAL32" || typeText == "REAL64") {
        double value = 0;
        const EncodeResult result = RealValue(valueText, value);
        if (result != EncodeResult::Encoded)
            return result;
        if (typeText == "REAL64") {
            out.SetF64(value);
        } else {
            if (std::fabs(value) > FLT_MAX)
                return EncodeResult::OutOfRange;
            out.SetF32(static_cast<float>(value));
        }
        return EncodeResult::Encoded;
    }
    for (const IntegerType& type : IntegerTypes) {
        if (typeText != type.Name)
            continue;
        uint64_t pattern = 0;
        const EncodeResult result = IntegerValue(type, valueText, radix, pattern);
        if (result != EncodeResult::Encoded)
            return result;
        switch (type.Bytes) {
        case 1:
            type.Signed ? out.SetI8(static_cast<int8_t>(pattern)) : out.SetU8(static_cast<uint8_t>(pattern));
            break;
        case 2:
            type.Signed ? out.SetI16(static_cast<int16_t>(pattern)) : out.SetU16(static_cast<uint16_t>(pattern));
            break;
        case 4:
            type.Signed ? out.SetI32(static_cast<int32_t>(pattern)) : out.SetU32(static_cast<uint32_t>(pattern));
            break;
        default:
            type.Signed ? out.SetI64(static_cast<int64_t>(pattern)) : out.SetU64(pattern);
            break;
        }
        return EncodeResult::Encoded;
    }
    return EncodeResult::Unsupported;
}

bool EncodesAlike(std::string_view typeText, std::string_view text, int radix, std::string_view other, int otherRadix)
{
    COData first, second;
    return EncodeWriteValue(typeText, text, radix, first) == EncodeResult::Encoded &&
           EncodeWriteValue(typeText, other, otherRadix, second) == EncodeResult::Encoded &&
           first.Size == second.Size && std::equal(first.Data, first.Data + first.Size, second.Data);
}

unsigned NarrowestWriteSize(std::string_view typeText, unsigned encodedSize)
{
    for (const IntegerType& type : IntegerTypes)
        if (typeText == type.Name)
            return static_cast<unsigned>(type.Width / 8);
    return encodedSize;
}

const char* EncodeResultMessage(EncodeResult result)
{
    switch (result) {
    case EncodeResult::Unsupported:
        return "Edit value metod don't support this data type.";
    case EncodeResult::NotANumber:
        return "Value is not a number.";
    case EncodeResult::OutOfRange:
        return "Value out of range.";
    case EncodeResult::Encoded:
        break;
    }
    return "";
}
