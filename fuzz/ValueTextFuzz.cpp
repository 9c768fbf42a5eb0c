// Value texts both ways on any input. The first byte picks the radix and
// the type name; the rest is either a value as read from the drive (its
// Value column text must read back to the same number) or a typed text
// (filtered, cut and encoded as the editor and the write path do).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "link/ValueText.h"
#include "od/CODictionary.h"
#include "pages/ValueEntry.h"
#include "pages/WriteEncoding.h"

namespace {

const char* const TypeNames[] = {"BOOLEAN",    "INTEGER8",   "INTEGER16",  "INTEGER24",  "INTEGER32",
                                 "INTEGER40",  "INTEGER64",  "UNSIGNED8",  "UNSIGNED16", "UNSIGNED24",
                                 "UNSIGNED32", "UNSIGNED48", "UNSIGNED64", "REAL32",     "REAL64",
                                 "VISIBLE_STRING", "DOMAIN", ""};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const int radix = (data[0] & 1) ? 16 : 10;
    const std::string_view typeText = TypeNames[(data[0] >> 1) % std::size(TypeNames)];
    const uint16_t attributes = static_cast<uint16_t>(data[1] | data[2] << 8);
    const uint8_t* rest = data + 3;
    const size_t restSize = size - 3;

    // Read from the drive: integers must read back from their cell text.
    TCOObject entry;
    entry.Attributes = attributes;
    entry.Value.SetBytes(rest, static_cast<int32_t>(restSize));
    if (const auto text = ValueColumnText(entry, radix)) {
        if (text->find('\0') != std::string::npos && !(attributes & Attr::Text))
            std::abort();
    }
    if (restSize >= 8) {
        uint64_t value;
        std::memcpy(&value, rest, sizeof value);
        if (CellTextToNumber(UnsignedValueText(value, radix), radix) != value)
            std::abort();
        if (CellTextToNumber(SignedValueText(static_cast<int64_t>(value), radix), radix) != value)
            std::abort();
    }

    // Typed by the user.
    const std::string_view typed(reinterpret_cast<const char*>(rest), restSize);
    const TValueClass valueClass = ClassOfType(typeText);
    uint8_t bitWidth = 64;
    BitWidthOfType(typeText, bitWidth);
    const std::string filtered = FilterValueText(typed, static_cast<uint32_t>(valueClass), radix);
    const std::string limited = LimitValueText(filtered, valueClass, bitWidth, radix);
    const int limit = ValueLengthLimit(bitWidth, radix);
    if (valueClass != TValueClass::Textual && limit >= 0 &&
        limited.size() > static_cast<size_t>(limit) + (limited.rfind('-', 0) == 0 ? 1 : 0))
        std::abort();
    (void)CutHexToWidth(limited, bitWidth);
    (void)FitValueToWidth(static_cast<int64_t>(CellTextToNumber(limited, radix)), valueClass, bitWidth);
    COData out;
    const EncodeResult result = EncodeWriteValue(typeText, typed, radix, out);
    if (result == EncodeResult::Encoded && (out.Size <= 0 || out.Size > 8))
        std::abort();
    (void)EncodeResultMessage(result);
    return 0;
}
