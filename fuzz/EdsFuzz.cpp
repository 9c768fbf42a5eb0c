// The EDS reader on any text: it reports an error or reads entries whose
// buffers agree with their sizes, and never reads or writes out of bounds.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "od/EdsReader.h"
#include "util/TextLines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const TextLines lines = SplitLines(std::string_view(reinterpret_cast<const char*>(data), size));
    Dictionary dictionary;
    const EdsReadResult result = ParseEdsLines(lines, "fuzz.eds", dictionary);
    int count = 0;
    for (const TCOObject* entry = dictionary.Head; entry != nullptr; entry = entry->NextObject) {
        for (const COData* buffer : {&entry->Value, &entry->LowLimit, &entry->HighLimit}) {
            if (buffer->Size < 0 || (buffer->Size == 0) != (buffer->Data == nullptr))
                std::abort();
        }
        ++count;
    }
    if (result.Ok && count != result.ObjectCount)
        std::abort();
    return 0;
}
