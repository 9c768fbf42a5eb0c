// The value texts of the pages and the value editor: reading a Value cell
// back into a number, writing a number in radix 10 or 16, and the filter,
// length limits and width rules of the editor's value field.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// How the editor treats a value, by the name in the Type column.
enum class TValueClass : uint32_t { Signed = 0, Unsigned = 1, Textual = 2 };

// "INTEGER.." Signed, "UNSIGNED.." Unsigned, everything else Textual.
TValueClass ClassOfType(std::string_view typeText);
// The first of 16, 24, 32, 40, 48, 56, 64 and 8 that the name holds; false
// (width untouched) for none.
bool BitWidthOfType(std::string_view typeText, uint8_t& bitWidth);
// "RW", "WO", "RWR" and "RWW" exactly.
bool IsWritableAccess(std::string_view accessText);

// Leading blanks, one optional sign, decimal digits up to the first other
// character, modulo 2^64; no digits give 0.
uint64_t DecimalTextToUInt64(std::string_view text);
// A Value cell in radix 10 (decimal as above) or 16 (HexToUInt64).
uint64_t CellTextToNumber(std::string_view text, int radix);

// Radix 10: signed text for Signed, unsigned otherwise; radix 16: the 64-bit
// pattern in lower-case digits without leading zeros.
std::string NumberToText(int64_t value, TValueClass valueClass, int radix);
// The last bitWidth/4 characters of a hexadecimal text (a shorter text whole).
std::string CutHexToWidth(const std::string& text, int bitWidth);

// What a radix button makes of the field's `text` when it switches the view
// to `toRadix`: to 16 it reads the text as decimal and keeps the last
// bitWidth/4 hexadecimal digits; to 10 it reads the text as hexadecimal and
// writes it in decimal, a Signed value sign-extended from its width. A
// Textual text stays as it is.
std::string RadixSwitchedText(const std::string& text, TValueClass valueClass, int bitWidth, int toRadix);

// The characters the value field keeps, after turning the text to upper case.
std::string FilterValueText(std::string_view text, uint32_t valueClass, int radix);
// How many characters a Signed or Unsigned text may have: 3/2, 5/4, 8/6,
// 10/8 for widths 8 to 32 in radix 10/16, 20/16 otherwise; -1 for no limit
// (another radix).
int ValueLengthLimit(int bitWidth, int radix);
// The text cut to its limit. A leading minus sign of a Signed decimal text
// does not count, so the smallest value of each width can be typed in full.
std::string LimitValueText(const std::string& text, TValueClass valueClass, int bitWidth, int radix);

// Signed: copies bit bitWidth-1 over the bits above the width; others unchanged.
int64_t FitValueToWidth(int64_t value, TValueClass valueClass, int bitWidth);

// Upper-case hexadecimal text of at least `minDigits` digits ("1A2B", "00C4").
std::string UpperHex(uint64_t value, int minDigits);
