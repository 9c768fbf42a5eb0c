// The drive types the program knows, read from devices/UnitID.cfg: a name
// line in double quotes, then lines with the keys vid and pid, each written
// as 0x, four hexadecimal digits and ';', and a line with '}' that ends the
// entry.
#pragma once

#include <cstdint>

#include "util/TextLines.h"

struct UnitType {
    uint32_t VendorId = 0;
    uint32_t ProductId = 0;
    char DeviceName[256] = {};
};

constexpr int MaxUnitTypes = 20;

// Filled once by the device monitor before its first scan, then only read.
extern UnitType UnitTypes[MaxUnitTypes];
extern int UnitTypeCount;

// Reads the entries of `lines` into `types` (all reset first) and gives their
// number. Bad entries are read as far as they go, never reported; entries
// beyond the table's 20 are dropped and names are cut at 255 bytes.
int ParseUnitTypes(const TextLines& lines, UnitType (&types)[MaxUnitTypes]);
