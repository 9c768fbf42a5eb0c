/*
 * Turns the grid's type, access and value texts into what value editing needs: a value class, a
 * bit width, writability, and numbers parsed from and formatted in radix 10 or 16. It also filters
 * and shortens typed text. Numbers travel as 64-bit patterns. Signed values are sign-extended from
 * their bit width when read from hex, and cut to that width when shown in hex.
 */
#include "pages/ValueEntry.h"

#include "link/ValueText.h"

#include <charconv>
#include <string_view>

#include "od/CODictionary.h"
#include "util/TextLines.h"

TValueClass ClassOfType(std::string_view typeText)
{
    // INTEGER is tested first. Example: INTEGER32 is Signed, UNSIGNED8 is Unsigned, and anything
    // else is Textual.
    if (typeText.find("INTEGER") != std::string_view::npos)
        return TValueClass::Signed;
    if (typeText.find("UNSIGNED") != std::string_view::npos)
        return TValueClass::Unsigned;
    return TValueClass::Textual;
}

bool BitWidthOfType(std::string_view typeText, uint8_t& bitWidth)
{
    // 8 comes last, so that UNSIGNED48 matches 48 and not 8. The zeroed four-byte buffer keeps a
    // null character after the at most two digits.
    for (uint8_t width : {16, 24, 32, 40, 48, 56, 64, 8}) {
        char digits[4] = {};
        std::to_chars(digits, digits + sizeof digits, width);
        if (typeText.find(digits) != std::string_view::npos) {
            bitWidth = width;
            return true;
        }
    }
    return false;
}

bool IsWritableAccess(std::string_view accessText)
{
    // Only these exact texts count as writable; any other text, the empty one included, does not.
    return accessText == "RW" || accessText == "WO" || accessText == "RWR" || accessText == "RWW";
}

uint64_t DecimalTextToUInt64(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + static_cast<uint64_t>(text[i] - '0');
    // Negation wraps in unsigned arithmetic, so "-1" gives all 64 bits set. Empty text or text
    // without digits gives 0, and reading stops at the first non-digit.
    return negative ? 0 - value : value;
}

uint64_t CellTextToNumber(std::string_view text, int radix)
{
    if (radix == 10)
        return DecimalTextToUInt64(text);
    // Any radix other than 10 is read as hex.
    return HexToUInt64(std::string(text).c_str());
}

std::string NumberToText(int64_t value, TValueClass valueClass, int radix)
{
    // The same texts as the Value column's, so a mirrored value and a typed
    // one never differ in form.
    return valueClass == TValueClass::Signed ? SignedValueText(value, radix)
                                             : UnsignedValueText(static_cast<uint64_t>(value), radix);
}

std::string CutHexToWidth(const std::string& text, int bitWidth)
{
    const size_t keep = static_cast<size_t>(bitWidth > 0 ? bitWidth / 4 : 0);
    // Keeps the last bitWidth/4 characters. Example: FFFFFFFE at width 16 becomes FFFE.
    return text.size() <= keep ? text : text.substr(text.size() - keep);
}

std::string RadixSwitchedText(const std::string& text, TValueClass valueClass, int bitWidth, int toRadix)
{
    if (valueClass == TValueClass::Textual)
        return text;
    if (toRadix == 16)
        return CutHexToWidth(NumberToText(static_cast<int64_t>(DecimalTextToUInt64(text)), valueClass, 16), bitWidth);
    uint64_t value = HexToUInt64(text.c_str());
    // Sign-extends from the width. Example: FFFE at width 16 has bit 15 set, so it becomes -2.
    if (valueClass == TValueClass::Signed && bitWidth > 0 && bitWidth < 64 && ((value >> (bitWidth - 1)) & 1))
        value |= ~0ULL << bitWidth;
    return NumberToText(static_cast<int64_t>(value), valueClass, 10);
}

std::string FilterValueText(std::string_view text, uint32_t valueClass, int radix)
{
    // Characters are checked after uppercasing, so a typed "ff" is kept as FF in hex.
    if (text.empty())
        return std::string(text);
    const std::string upper = ToUpper(text);
    std::string_view allowed;
    bool minusFirstOnly = false;
    switch (valueClass) {
    case static_cast<uint32_t>(TValueClass::Signed):
        if (radix == 10) {
            allowed = "-0123456789";
            minusFirstOnly = true;
        } else if (radix == 16) {
            allowed = "0123456789ABCDEF";
        }
        break;
    case static_cast<uint32_t>(TValueClass::Unsigned):
        if (radix == 10)
            allowed = "0123456789";
        else if (radix == 16)
            allowed = "0123456789ABCDEF";
        break;
    case static_cast<uint32_t>(TValueClass::Textual):
        allowed = "0123456789.-E,";
        break;
    // An unknown class keeps nothing. A Signed or Unsigned class with a radix other than 10 or 16
    // leaves the allowed set empty and keeps every character.
    default:
        return {};
    }
    const bool keepAll = allowed.empty();
    std::string kept;
    for (size_t i = 0; i < upper.size(); ++i) {
        const char c = upper[i];
        if (keepAll) {
            kept += c;
            continue;
        }
        if (allowed.find(c) == std::string_view::npos)
            continue;
        // The position is the one in the input text. Example: "x-5" drops both the x and the minus
        // sign and gives "5".
        if (minusFirstOnly && c == '-' && i != 0)
            continue;
        kept += c;
    }
    return kept;
}

int ValueLengthLimit(int bitWidth, int radix)
{
    if (radix != 10 && radix != 16)
        return -1;
    const bool decimal = radix == 10;
    // Digit counts per width; any width not listed gets the 64-bit counts.
    switch (bitWidth) {
    case 8:
        return decimal ? 3 : 2;
    case 16:
        return decimal ? 5 : 4;
    case 24:
        return decimal ? 8 : 6;
    case 32:
        return decimal ? 10 : 8;
    default:
        return decimal ? 20 : 16;
    }
}

std::string LimitValueText(const std::string& text, TValueClass valueClass, int bitWidth, int radix)
{
    if (valueClass == TValueClass::Textual)
        return text;
    int limit = ValueLengthLimit(bitWidth, radix);
    if (limit < 0)
        return text;
    if (valueClass == TValueClass::Signed && radix == 10 && !text.empty() && text[0] == '-')
        ++limit;
    return text.size() <= static_cast<size_t>(limit) ? text : text.substr(0, static_cast<size_t>(limit));
}

int64_t FitValueToWidth(int64_t value, TValueClass valueClass, int bitWidth)
{
    if (valueClass != TValueClass::Signed || bitWidth <= 0 || bitWidth >= 64)
        return value;
    const uint64_t pattern = static_cast<uint64_t>(value);
    const uint64_t high = ~0ULL << bitWidth;
    const bool negative = (pattern >> (bitWidth - 1)) & 1;
    // Example at width 8: 0x80 becomes -128, and 0x17F loses its upper bits and becomes 127.
    return static_cast<int64_t>(negative ? pattern | high : pattern & ~high);
}

std::string UpperHex(uint64_t value, int minDigits)
{
    char buffer[24] = {};
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
    std::string text = ToUpper(std::string_view(buffer, static_cast<size_t>(written.ptr - buffer)));
    if (static_cast<int>(text.size()) < minDigits)
        text.insert(0, static_cast<size_t>(minDigits) - text.size(), '0');
    return text;
}
