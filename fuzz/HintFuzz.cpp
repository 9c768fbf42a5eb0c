// Hint.hlp on any text: every entry header of the file finds an entry, whose
// text holds no end line, and a language no header can hold finds nothing.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "pages/HintFile.h"
#include "util/HexText.h"

namespace {

bool IsUpperHex(std::string_view text)
{
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

void CheckText(const TextLines& lines, const TextLines& text)
{
    if (text.size() >= lines.size())
        std::abort();
    for (const std::string& line : text)
        if (StartsWith(line, "[end]"))
            std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    const TextLines lines = SplitLines(std::string_view(reinterpret_cast<const char*>(data), size));
    TextLines text;
    int headers = 0;
    for (const std::string& line : lines) {
        // "[IIII][SS][language]": the language runs to the next "]".
        const std::string_view view(line);
        if (view.size() < 12 || view[0] != '[' || view.substr(5, 2) != "][" || view.substr(9, 2) != "][" ||
            !IsUpperHex(view.substr(1, 4)) || !IsUpperHex(view.substr(7, 2)))
            continue;
        const size_t close = view.find(']', 11);
        if (close == std::string_view::npos)
            continue;
        uint32_t index = 0, subIndex = 0;
        ScanHexField(view.substr(1, 4), 4, index);
        ScanHexField(view.substr(7, 2), 2, subIndex);
        if (!FindHintText(lines, index, subIndex, std::string(view.substr(11, close - 11)), text))
            std::abort();
        CheckText(lines, text);
        if (++headers == 32)
            break;
    }
    // No line holds a line end, so no header names this language.
    if (size >= 3) {
        const uint32_t index = data[0] | data[1] << 8;
        if (FindHintText(lines, index, data[2], "\n", text) || !text.empty())
            std::abort();
    }
    return 0;
}
