/*
 * Reads hexadecimal numbers out of text, shared by two readers that both skip leading blanks and
 * map characters through HexDigit. ScanHexField counts an optional "0x" prefix within its width;
 * ReadHexDigits takes bare digits only.
 */
#include "util/HexText.h"

namespace {
// Space, tab, LF, VT, FF and CR, as isspace in the C locale.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

size_t SkipBlanks(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    return i;
}
}  // namespace

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool ScanHexField(std::string_view text, int width, uint32_t& value)
{
    size_t i = SkipBlanks(text);
    // The width counts from the first non-blank character. Example: " 0x1F" with width 4 gives i
    // 1, end 5; the prefix is skipped and "1F" reads as 0x1F.
    const size_t end = i + static_cast<size_t>(width > 0 ? width : 0);
    // The prefix is taken only if a digit follows within the width. With width 2, "0x5" reads just
    // "0" as value 0.
    if (i + 2 < text.size() && i + 2 < end && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')
        && HexDigit(text[i + 2]) >= 0)
        i += 2;
    uint32_t result = 0;
    int digits = 0;
    for (; i < text.size() && i < end && HexDigit(text[i]) >= 0; ++i, ++digits)
        result = result * 16 + static_cast<uint32_t>(HexDigit(text[i]));
    if (digits == 0)
        return false;
    value = result;
    return true;
}

bool ReadHexDigits(std::string_view text, int maxDigits, uint64_t& value)
{
    size_t i = SkipBlanks(text);
    uint64_t result = 0;
    int digits = 0;
    for (int digit; i < text.size() && digits < maxDigits && (digit = HexDigit(text[i])) >= 0; ++i, ++digits)
        result = (result << 4) | static_cast<uint64_t>(digit);
    if (digits == 0)
        return false;
    value = result;
    return true;
}
