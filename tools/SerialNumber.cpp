/*
 * Encodes and decodes serial numbers made of 15 hex digits plus a check digit. ComposeSerialNumber
 * packs model, line, date and number into fixed-width hex fields, and DescribeSerialNumber reads
 * the same fields back as display text. IsWellFormedSerialNumber is checked before decoding and
 * before a write. CheckSerialEntry turns the four typed fields into numbers, or into one
 * correction for the editor to write back. ReadSerialItemList builds the name lists whose
 * positions are the encoded model and line numbers.
 */
#include "tools/SerialNumber.h"

#include <algorithm>
#include <cstdio>

#include "app/LanguageFile.h"
#include "util/HexText.h"

namespace {
// A decimal whole number: an optional sign, then digits only. Values too
// large for the fields saturate, so "99999999999" is still a number above 31.
bool ReadDecimal(std::string_view text, long long& value)
{
    bool negative = false;
    // Example: "-" alone fails, "+7" reads as 7 and "12a" fails.
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return false;
    // The limit times 10, plus 9, still fits in a long long, so the multiplication cannot
    // overflow.
    constexpr long long Limit = 1'000'000'000'000LL;
    long long magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        magnitude = std::min(Limit, magnitude * 10 + (c - '0'));
    }
    value = negative ? -magnitude : magnitude;
    return true;
}

// Expects every character in the range to be a hex digit; DescribeSerialNumber checks this first.
unsigned HexField(std::string_view text, size_t first, size_t length)
{
    unsigned value = 0;
    for (char c : text.substr(first, length))
        value = value * 16 + static_cast<unsigned>(HexDigit(c));
    return value;
}
}  // namespace

char SerialCheckDigit(std::string_view digits)
{
    unsigned sum = 0;
    for (char c : digits)
        sum += static_cast<unsigned>(std::max(0, HexDigit(c)));
    return "0123456789ABCDEF"[sum % 16];
}

std::string ComposeSerialNumber(unsigned model, unsigned line, unsigned day, unsigned month, int year,
                                unsigned number)
{
    char digits[32];
    std::snprintf(digits, sizeof digits, "%03X%03X%02X%01X%02X%04X", model & 0xFFF, line & 0xFFF, day & 0xFF,
                  month & 0xF, static_cast<unsigned>(std::max(year - 2000, 15)) & 0xFF, number & 0xFFFF);
    std::string serial(digits);
    serial += SerialCheckDigit(serial);
    return serial;
}

bool IsWellFormedSerialNumber(std::string_view text)
{
    return text.size() == SerialNumberDigits &&
           std::all_of(text.begin(), text.end(), [](char c) { return HexDigit(c) >= 0; });
}

SerialEntryCheck CheckSerialEntry(std::string_view day, std::string_view month, std::string_view year,
                                  std::string_view number)
{
    SerialEntryCheck check;
    // Any empty field returns the check as constructed, before any field is read.
    if (day.empty() || month.empty() || year.empty() || number.empty())
        return check;
    auto correct = [&check](SerialEntryField field, const char* text) {
        check.Result = SerialEntryCheck::Outcome::Corrected;
        check.Field = field;
        check.Correction = text;
        return check;
    };
    // Fields are tried in the order day, month, year, number, and only the first bad one is
    // corrected per call. Example: day "0" gives "1", month "13" gives "12" and year "2031" gives
    // "2015".
    long long value = 0;
    if (!ReadDecimal(day, value) || value < 1)
        return correct(SerialEntryField::Day, "1");
    if (value > 31)
        return correct(SerialEntryField::Day, "31");
    check.Day = static_cast<unsigned>(value);
    if (!ReadDecimal(month, value) || value < 1)
        return correct(SerialEntryField::Month, "1");
    if (value > 12)
        return correct(SerialEntryField::Month, "12");
    check.Month = static_cast<unsigned>(value);
    if (!ReadDecimal(year, value) || value < 1 || value > 2030)
        return correct(SerialEntryField::Year, "2015");
    check.Year = static_cast<int>(value);
    if (!ReadDecimal(number, value) || value < 0 || value > 0xFFFF)
        return correct(SerialEntryField::Number, "0");
    check.Number = static_cast<unsigned>(value);
    check.Result = SerialEntryCheck::Outcome::Valid;
    return check;
}

SerialNumberView DescribeSerialNumber(std::string_view text, const std::vector<std::string>& models,
                                      const std::vector<std::string>& lines)
{
    SerialNumberView view;
    if (!IsWellFormedSerialNumber(text))
        return view;
    const unsigned model = HexField(text, 0, 3);
    const unsigned line = HexField(text, 3, 3);
    const unsigned day = HexField(text, 6, 2);
    const unsigned month = HexField(text, 8, 1);
    const unsigned year = 2000 + HexField(text, 9, 2);
    // A number beyond the end of the list leaves the default text in place.
    if (model < models.size())
        view.Model = models[model];
    if (line < lines.size())
        view.Line = lines[line];
    if (day >= 1 && day <= 31 && month >= 1 && month <= 12)
        view.Date = std::to_string(day) + "." + std::to_string(month) + "." + std::to_string(year);
    view.Number = std::to_string(HexField(text, 11, 4));
    return view;
}

std::vector<std::string> ReadSerialItemList(const TextLines& fileLines)
{
    struct NamedItem {
        size_t Number;
        std::string Name;
    };
    std::vector<NamedItem> named;
    size_t largest = 0;
    for (const std::string& line : fileLines) {
        if (Trim(line).empty())
            continue;
        const size_t equals = line.find('=');
        long long number = 0;
        // A line without '=', or without a decimal number before it, counts as item 0.
        if (equals == std::string::npos || !ReadDecimal(Trim(std::string_view(line).substr(0, equals)), number))
            number = 0;
        if (number < 0 || number > static_cast<long long>(MaxSerialItemNumber))
            continue;
        named.push_back({static_cast<size_t>(number), GetQuotedValue(line)});
        largest = std::max(largest, static_cast<size_t>(number));
    }
    // Position n holds item n; unnamed numbers stay empty, and a repeated number keeps the name
    // from its last line. Example: items 1 and 3 give four entries, with 0 and 2 empty.
    std::vector<std::string> items(largest + 1);
    for (const NamedItem& item : named)
        items[item.Number] = item.Name;
    return items;
}
