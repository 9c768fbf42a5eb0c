/*
 * Decodes EDS section header lines into object addresses and lists the distinct objects they name.
 * ReadObjectSectionHeader checks for the "]" or "sub" at the sixth character, then reads the hex
 * index and subindex. ListObjectSections keeps each address's first header, in file order.
 */
#include "od/EdsSections.h"

#include <unordered_set>

#include "util/HexText.h"
#include "util/TextLines.h"

namespace {

// Whether "sub", in any letter case, begins at `at`; the length check keeps the reads inside the
// line.
bool SubAt(std::string_view line, size_t at)
{
    return at + 3 <= line.size() && ToLower(line[at]) == 's' && ToLower(line[at + 1]) == 'u' &&
           ToLower(line[at + 2]) == 'b';
}

}  // namespace

bool ReadObjectSectionHeader(std::string_view line, ObjectAddress& address)
{
    if (line.size() < 6 || line[0] != '[')
        return false;
    // Only the first "]" and the first "sub" count: neither may come earlier.
    for (size_t at = 1; at < 5; ++at)
        if (line[at] == ']' || SubAt(line, at))
            return false;
    const bool plain = line[5] == ']';
    if (!plain && !SubAt(line, 5))
        return false;

    uint64_t value = 0;
    if (!ReadHexDigits(line.substr(1, 4), 4, value))
        return false;
    const auto index = static_cast<uint16_t>(value);
    if (plain) {
        address = {index, 0};
        return true;
    }
    // SubAt at 5 proved at least eight characters, so this cannot overrun; "[1018sub 2 ]" leaves "
    // 2 ", trimmed to "2".
    std::string_view subText = line.substr(8);
    subText = subText.substr(0, subText.find(']'));
    if (!ReadHexDigits(Trim(subText), 2, value))
        return false;
    address = {index, static_cast<uint8_t>(value)};
    return true;
}

std::vector<ObjectAddress> ListObjectSections(const std::vector<std::string_view>& lines)
{
    std::vector<ObjectAddress> listed;
    std::unordered_set<uint32_t> seen;
    for (const std::string_view line : lines) {
        ObjectAddress address;
        if (!ReadObjectSectionHeader(line, address))
            continue;
        // Index above subindex gives one key per address; insert's second is false on a repeat.
        if (seen.insert(uint32_t(address.Index) << 8 | address.SubIndex).second)
            listed.push_back(address);
    }
    return listed;
}

std::vector<ObjectAddress> ListObjectSections(const TextLines& lines)
{
    return ListObjectSections(std::vector<std::string_view>(lines.begin(), lines.end()));
}
