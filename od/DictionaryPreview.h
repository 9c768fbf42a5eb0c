// The texts of one row of the dictionary preview: an entry's index, subindex,
// type name, size, value, limits and flags, integers in radix 10 or 16.
#pragma once

#include <array>
#include <string>

#include "od/CODictionary.h"

enum PreviewColumn { PrevIndex, PrevSub, PrevType, PrevSize, PrevDefault, PrevMin, PrevMax, PrevFlags, PreviewColumns };

using PreviewRow = std::array<std::string, PreviewColumns>;

// `firstRow`: the entry goes into the first row, where a REAL64 value shows
// ten significant digits instead of five. A value or limit that holds fewer
// bytes than its type reads gives an empty text; nothing is read past it.
PreviewRow PreviewRowTexts(const TCOObject& entry, int radix, bool firstRow);
