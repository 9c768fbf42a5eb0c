// The value editor's request record: filled by a dialog-edit page's double
// click, read back by that page's WriteValue.
#pragma once

#include <cstdint>
#include <string>

#include "pages/ValueEntry.h"

struct TObjectEditInfo {
    uint32_t PageCode = 0; // 1..27; 0 until the first edit
    uint32_t Index = 0;
    uint32_t SubIndex = 0;
    uint8_t PageRadix = 10; // radix of the page's Value cell
    uint8_t ViewRadix = 10; // radix the editor shows
    uint8_t Writable = 0;
    TValueClass ValueClass = TValueClass::Signed;
    uint8_t BitWidth = 8;
    int64_t NumericValue = 0;
    std::string ValueText; // the editor's text, handed over by Write
};
