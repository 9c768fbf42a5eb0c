// The back-EMF window's motor type file and device register file on any
// text: at most the motor types the list holds, each a block the file
// closes, its texts trimmed; register objects within a 16-bit index and an 8-bit subindex,
// read only from a section that ends, and zero where nothing set them.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "tools/BEMFfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    const TextLines lines = SplitLines(std::string_view(reinterpret_cast<const char*>(data), size));

    const MTlist types = ReadMotorTypes(lines);
    if (types.size() > static_cast<size_t>(MotorTypeLimit))
        std::abort();
    for (const MTstruct& type : types)
        for (const std::string* text : {&type.name, &type.ke, &type.lm, &type.rm})
            if (*text != Trim(*text) || (text == &type.name && text->find(']') != std::string::npos))
                std::abort();

    // The two drive types of the data files, and one picked by the input.
    const uint32_t picked = size >= 4 ? uint32_t(data[0] | data[1] << 8) << 16 | uint32_t(data[2] | data[3] << 8) : 0;
    for (const auto& [vendorId, productId] :
         {std::pair<uint32_t, uint32_t>{0x1A2B, 0x00C4}, {0x1A2B, 0x0110}, {picked >> 16, picked & 0xFFFF}}) {
        BEMFregisters registers;
        for (BEMFregister& reg : registers)
            reg = {0x1234, true, 0xDEADBEEF, 0xDEADBEEF};
        const DeviceSection result = ReadRegisterObjects(lines, vendorId, productId, registers);
        for (const BEMFregister& reg : registers) {
            if (reg.value != 0x1234 || !reg.outOfLimit || reg.index > 0xFFFF || reg.subIndex > 0xFF)
                std::abort();
            if (result != DeviceSection::Read && (reg.index != 0 || reg.subIndex != 0))
                std::abort();
        }
    }
    return 0;
}
