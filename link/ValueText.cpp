/*
 * Turns a value read from the drive into Value column text with std::to_chars, so the result needs
 * no locale. ValueColumnText picks the form from the attribute bits. Every integer form shares one
 * radix rule: 16 gives hexadecimal and any other radix gives decimal. A signed answer shorter than
 * its type is sign-extended from the bytes that actually arrived before it is formatted.
 */
#include "link/ValueText.h"

#include <charconv>
#include <cmath>

namespace {

int EffectiveRadix(int radix) { return radix == 16 ? 16 : 10; }

// A drive answers INTEGER24 in 3 bytes and INTEGER40 to INTEGER56 in 5 to 7:
// the getter reads the missing high bytes as zero, so the sign is taken from
// the highest byte the drive sent.
int64_t SignedValue(const COData& value, int32_t width)
{
    // A size of zero or less, or one that fills the type, needs no extension. Otherwise take Size
    // 3 with bytes FF FF FF: bits is 24, sign is 0x800000 and raw is 0xFFFFFF, so (raw ^ sign) -
    // sign is 0x7FFFFF - 0x800000, which is -1.
    if (value.Size <= 0 || value.Size >= width)
        return width == 4 ? value.GetI32() : value.GetI64();
    const int bits = value.Size * 8;
    const uint64_t sign = uint64_t{1} << (bits - 1);
    const uint64_t raw = value.GetU64() & ((uint64_t{1} << bits) - 1);
    return static_cast<int64_t>((raw ^ sign) - sign);
}

}  // namespace

std::string UnsignedValueText(uint64_t value, int radix)
{
    char buffer[24];
    // 24 characters hold the longest result, the 20 decimal digits of the largest 64-bit value.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, EffectiveRadix(radix));
    return std::string(buffer, result.ptr);
}

std::string SignedValueText(int64_t value, int radix)
{
    // The cast keeps the bit pattern, so -1 in radix 16 gives ffffffffffffffff.
    if (EffectiveRadix(radix) == 16)
        return UnsignedValueText(static_cast<uint64_t>(value), 16);
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, 10);
    return std::string(buffer, result.ptr);
}

std::string RealValueText(double value)
{
    if (std::isinf(value))
        return value < 0 ? "-INF" : "+INF";
    if (std::isnan(value))
        return std::signbit(value) ? "-NAN" : "+NAN";
    // The shortest of plain and exponent notation at five significant
    // digits, trailing zeros removed: what the general format gives.
    char buffer[40];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 5);
    return std::string(buffer, result.ptr);
}

std::string CharacterValueText(const COData& value)
{
    std::string text;
    // The loop stops at Size, at the first NUL or at once on a null buffer, so a value with no NUL
    // still ends after its Size bytes.
    for (int32_t i = 0; i < value.Size && value.Data != nullptr && value.Data[i] != 0; ++i)
        text.push_back(static_cast<char>(value.Data[i]));
    return text;
}

std::optional<std::string> ValueColumnText(const TCOObject& entry, int radix)
{
    const uint16_t attributes = entry.Attributes;
    const COData& value = entry.Value;
    std::optional<std::string> text;
    if (attributes & Attr::U8)
        text = UnsignedValueText(value.GetU8(), radix);
    if (attributes & Attr::U16)
        text = UnsignedValueText(value.GetU16(), radix);
    if (attributes & Attr::U32)
        text = UnsignedValueText(value.GetU32(), radix);
    if (attributes & Attr::U64)
        text = UnsignedValueText(value.GetU64(), radix);
    if (attributes & Attr::I8)
        text = SignedValueText(value.GetI8(), radix);
    if (attributes & Attr::I16)
        text = SignedValueText(value.GetI16(), radix);
    if (attributes & Attr::I32)
        text = SignedValueText(SignedValue(value, 4), radix);
    if (attributes & Attr::I64)
        text = SignedValueText(SignedValue(value, 8), radix);
    if (attributes & Attr::F32)
        text = RealValueText(static_cast<double>(value.GetF32()));
    if (attributes & Attr::F64)
        text = RealValueText(value.GetF64());
    if (attributes & Attr::Text)
        text = CharacterValueText(value);
    return text;
}
