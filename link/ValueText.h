// The text of a page grid's Value column (column 6) for a value read from
// the drive. The pages and the value editor parse these texts back, so the
// forms below are fixed: integers in radix 10 or 16 (lower-case digits, no
// prefix; a negative value in radix 16 shows its 64-bit two's complement
// pattern), reals to five significant digits ("1e+05", "+INF", "-NAN"),
// text objects up to their first NUL byte. Independent of the C locale.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "od/CODictionary.h"

std::string UnsignedValueText(uint64_t value, int radix);
std::string SignedValueText(int64_t value, int radix);
std::string RealValueText(double value);
std::string CharacterValueText(const COData& value);

// The text for an entry as ReadObject filled it. The type class bits of
// `Attributes` are tested in order, and the last one that is set decides;
// without any of them there is no text and the cell keeps what it held.
std::optional<std::string> ValueColumnText(const TCOObject& entry, int radix);
