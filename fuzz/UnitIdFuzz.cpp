// The reader of the known drive types on any text: names stay terminated
// within their arrays and the count within the table.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "link/UnitIdFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const TextLines lines = SplitLines(std::string_view(reinterpret_cast<const char*>(data), size));
    static UnitType types[MaxUnitTypes];
    const int count = ParseUnitTypes(lines, types);
    if (count < 0 || count > MaxUnitTypes)
        std::abort();
    for (const UnitType& type : types) {
        if (std::memchr(type.DeviceName, 0, sizeof type.DeviceName) == nullptr)
            std::abort();
    }
    return 0;
}
