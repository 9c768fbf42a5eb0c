// The dictionary browser's list of an EDS file's objects on any text: each
// object once, both ways of splitting the lines give the same lines and the
// same objects, and an object listed reads back from the headers the
// program itself writes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <unordered_set>

#include "od/EdsSections.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string_view> views = SplitLineViews(text);
    const TextLines lines = SplitLines(text);
    if (!std::equal(views.begin(), views.end(), lines.begin(), lines.end()))
        std::abort();
    const std::vector<ObjectAddress> listed = ListObjectSections(views);
    if (listed != ListObjectSections(lines))
        std::abort();
    std::unordered_set<uint32_t> seen;
    for (const ObjectAddress& address : listed) {
        if (!seen.insert(uint32_t(address.Index) << 8 | address.SubIndex).second)
            std::abort();
        char header[32];
        std::snprintf(header, sizeof header, "[%04Xsub%X]", address.Index, address.SubIndex);
        ObjectAddress read;
        if (!ReadObjectSectionHeader(header, read) || read != address)
            std::abort();
        if (address.SubIndex == 0) {
            std::snprintf(header, sizeof header, "[%04x]", address.Index);
            if (!ReadObjectSectionHeader(header, read) || read != address)
                std::abort();
        }
    }
    return 0;
}
