// The drive's serial number: 16 upper-case hexadecimal digits made of model
// (3), production line (3), day (2), month (1), year - 2000 (2), running
// number (4) and a check digit, the sum of the 15 digits before it modulo 16.
// Composing, checking the editor's entries, decoding, and the model and line
// name lists.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/TextLines.h"

constexpr size_t SerialNumberDigits = 16;
// Model and line numbers travel as three hexadecimal digits.
constexpr unsigned MaxSerialItemNumber = 0xFFF;

// The check digit of the hexadecimal digits in `digits` (any other character
// counts 0), as one upper-case hexadecimal digit.
char SerialCheckDigit(std::string_view digits);

// The 16 characters of a serial number; model and line keep their low 12
// bits, a year before 2015 is written as 15.
std::string ComposeSerialNumber(unsigned model, unsigned line, unsigned day, unsigned month, int year,
                                unsigned number);

// Exactly 16 hexadecimal digits (either case).
bool IsWellFormedSerialNumber(std::string_view text);

// The editor's four entry fields, checked in the order day, month, year,
// number. Incomplete: a field is empty, nothing is composed. Corrected: the
// first field out of range gets `Correction` as its new text. Valid: the
// values to compose.
enum class SerialEntryField { Day, Month, Year, Number };
struct SerialEntryCheck {
    enum class Outcome { Incomplete, Corrected, Valid };
    Outcome Result = Outcome::Incomplete;
    SerialEntryField Field = SerialEntryField::Day;
    std::string Correction;
    unsigned Day = 0;
    unsigned Month = 0;
    int Year = 0;
    unsigned Number = 0;
};
SerialEntryCheck CheckSerialEntry(std::string_view day, std::string_view month, std::string_view year,
                                  std::string_view number);

// What the editor shows of a drive's serial number: the model and line names
// from the lists, the date as day.month.year and the number, in decimal.
// A field that cannot be read shows "-": a text that is not 16 hexadecimal
// digits, a model or line number beyond its list, a day outside 1..31 or a
// month outside 1..12.
struct SerialNumberView {
    std::string Model = "-";
    std::string Line = "-";
    std::string Date = "-";
    std::string Number = "-";
};
SerialNumberView DescribeSerialNumber(std::string_view text, const std::vector<std::string>& models,
                                      const std::vector<std::string>& lines);

// The items of a model or line list file: each line is a number, "=" and the
// name in double quotes; item n is the name of the last line numbered n,
// numbers no line names are empty items. A line without "=" or with no
// number before it names item 0; blank lines, negative numbers and numbers
// beyond MaxSerialItemNumber are skipped. At least one item.
std::vector<std::string> ReadSerialItemList(const TextLines& fileLines);
