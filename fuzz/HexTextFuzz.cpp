// The hexadecimal readers on any text: a field never yields more digits than
// its width allows, and a failed read leaves the value alone.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "od/CODictionary.h"
#include "util/HexText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int width = data[0] % 10;  // 0..9, beyond the fields' 8 as well
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    uint32_t field = 0xDEADBEEF;
    if (ScanHexField(text, width, field)) {
        if (width <= 0 || (width < 8 && field >= (uint32_t{1} << (4 * width))))
            std::abort();
    } else if (field != 0xDEADBEEF) {
        std::abort();
    }

    uint64_t digits = 0x0123456789ABCDEF;
    if (ReadHexDigits(text, width, digits)) {
        if (width < 16 && digits >= (uint64_t{1} << (4 * width)))
            std::abort();
    } else if (digits != 0x0123456789ABCDEF) {
        std::abort();
    }

    const std::string terminated(text);
    (void)HexToUInt64(terminated.c_str());
    return 0;
}
