// Reading hexadecimal text, one way for every reader of index, subindex and
// ID texts, so that a row is never read as one object and written as another.
#pragma once

#include <cstdint>
#include <string_view>

// 0 to 15 for a hexadecimal digit of either case, -1 for any other character.
int HexDigit(char c);

// Reads `text` as a "%0Nx" scan with N = `width`: leading blanks skipped, an
// optional "0x" prefix (counting towards the width), then hexadecimal digits
// up to `width` characters in all. False, and `value` unchanged, when no
// digit can be read.
bool ScanHexField(std::string_view text, int width, uint32_t& value);

// Leading blanks, then at most `maxDigits` hexadecimal digits and no prefix.
// False, and `value` unchanged, when there is no digit.
bool ReadHexDigits(std::string_view text, int maxDigits, uint64_t& value);
