// The virtual port list on any text: every entry it keeps is one the link
// can carry (a short plain name, a path, 16-bit IDs).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "vcom/VComPortList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto ports = ParseVirtualPorts(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const VComVirtualPort& port : ports) {
        if (port.name.empty() || port.name.size() > VComMaxPortNameLength || port.path.empty() ||
            port.vendorId > 0xFFFF || port.productId > 0xFFFF)
            std::abort();
        for (char c : port.name) {
            if (c <= ' ' || c > '~' || c == '/' || c == ';' || c == '=')
                std::abort();
        }
    }
    return 0;
}
