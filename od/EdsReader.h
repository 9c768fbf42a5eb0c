// Reading an EDS file (CiA 306) into a Dictionary of entries ready for a
// download: object sections, their access, type, mapping, default value and
// limits, encoded as the link carries them. No window, no drive.
#pragma once

#include "od/CODictionary.h"

#include <string>
#include <vector>

struct EdsReadResult {
    bool Loaded = false;  // the file could be read (false: nothing changed)
    bool Ok = false;      // the whole file was read without error
    std::string Message;  // the error message to show, empty when Ok
    int ErrorLine = 0;    // 1-based line of a "type value is not exist" error
    // "File name: ...", "Lines: N", then "Product Name: ..." and "Vendor Name: ..."
    // in file order, then "Object count: N" when the reading succeeded.
    std::vector<std::string> FileInfo;
    int ObjectCount = 0;  // entries made by this reading (those kept after an error)
};

// Empties `dictionary` and fills it from the lines. After an error the entries
// read so far stay, but the dictionary is marked not Usable; so it is when an
// allocation fails part way (std::bad_alloc escapes).
EdsReadResult ParseEdsLines(const std::vector<std::string>& lines, const std::string& fileName,
                            Dictionary& dictionary);

// Reads the file at `path`; when it cannot be read the dictionary is left as
// it was and the result carries "Can not found EDS-file. Try again.".
EdsReadResult ParseEdsFile(const std::string& path, Dictionary& dictionary);

// The type class bit and the data size that a CiA 301 data type code gives;
// false for codes without a class of their own (DOMAIN, structures, unknown).
// Text types report a size of 0: their size comes from their value.
bool EdsDataTypeClass(int code, uint16_t& classBit, uint32_t& dataSize);
