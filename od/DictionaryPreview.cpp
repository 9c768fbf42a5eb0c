/*
 * Turns one dictionary entry into the texts of a preview row: its address and size, its access and
 * limit flags, and, for each class bit set in Attributes, the type name with the value and limits
 * formatted by BufferText. BufferText takes text up to the first NUL. For numbers it reads the
 * class's width in little-endian order, sign-extends signed ones, and hands the bits to
 * IntegerText or RealText, both built on std::to_chars.
 */
#include "od/DictionaryPreview.h"

#include <charconv>
#include <cstdio>

namespace {

std::string IntegerText(uint64_t bits, bool negative, int radix)
{
    char buffer[32];
    std::to_chars_result result;
    // In hexadecimal the sign-extended bits print unsigned, so INTEGER8 0xFF shows as
    // ffffffffffffffff, while decimal casts the bits back and shows -1.
    if (radix == 16 || !negative)
        result = std::to_chars(buffer, buffer + sizeof buffer, bits, radix == 16 ? 16 : 10);
    else
        result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<int64_t>(bits), 10);
    return std::string(buffer, result.ptr);
}

std::string RealText(double value, int digits)
{
    char buffer[48];
    // The general format with a precision picks fixed or exponent notation and drops trailing
    // zeros.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    return std::string(buffer, result.ptr);
}

// One class block of the table: its type name and how a buffer is shown.
struct ClassBlock {
    uint16_t bit;
    const char* typeName;
    int width;  // bytes read; 0 for text
    bool isSigned;
    bool isReal;
};

// The type names are the ones the preview has always shown, spelling included.
constexpr ClassBlock Blocks[] = {
    {Attr::U8, "UNDIGNED8", 1, false, false},   {Attr::U16, "UNDIGNED16", 2, false, false},
    {Attr::U32, "UNDIGNED32", 4, false, false}, {Attr::U64, "UNDIGNED64", 8, false, false},
    {Attr::I8, "INTEGER8", 1, true, false},     {Attr::I16, "INTEGER16", 2, true, false},
    {Attr::I32, "INTEGER32", 4, true, false},   {Attr::I64, "INTEGER64", 8, true, false},
    {Attr::F32, "REAL32", 4, false, true},      {Attr::F64, "REAL64", 8, false, true},
    {Attr::Text, "STRING", 0, false, false},
};

std::string BufferText(const ClassBlock& block, const COData& data, uint32_t dataSize, int radix, int realDigits)
{
    if (block.width == 0) {
        std::string text;
        // The text ends at the buffer's end, at DataSize or at the first NUL, whichever comes
        // first.
        for (int32_t i = 0; i < data.Size && static_cast<uint32_t>(i) < dataSize && data.Data[i] != 0; ++i)
            text.push_back(static_cast<char>(data.Data[i]));
        return text;
    }
    // A buffer shorter than the class width shows as empty text rather than as a padded number.
    if (data.Size < block.width)
        return std::string();
    if (block.isReal)
        return block.width == 4 ? RealText(static_cast<double>(data.GetF32()), 5) : RealText(data.GetF64(), realDigits);
    uint64_t bits = 0;
    for (int i = 0; i < block.width; ++i)
        bits |= static_cast<uint64_t>(data.Data[i]) << (8 * i);
    bool negative = false;
    // For width 2 and bits 0x8000, bit 15 is set, so the high bytes fill with ones to give
    // 0xFFFFFFFFFFFF8000, which prints as -32768; an 8-byte value needs no extension, and its sign
    // is bit 63.
    if (block.isSigned && block.width < 8 && (bits >> (8 * block.width - 1)) & 1) {
        bits |= ~uint64_t(0) << (8 * block.width);
        negative = true;
    } else if (block.isSigned) {
        negative = (bits >> 63) & 1;
    }
    return IntegerText(bits, negative, radix);
}

}  // namespace

PreviewRow PreviewRowTexts(const TCOObject& entry, int radix, bool firstRow)
{
    PreviewRow row;
    char address[8];
    std::snprintf(address, sizeof address, "%04X", entry.Index);
    row[PrevIndex] = address;
    std::snprintf(address, sizeof address, "%02X", entry.SubIndex);
    row[PrevSub] = address;
    row[PrevSize] = std::to_string(entry.DataSize);

    const uint16_t attributes = entry.Attributes;
    // Flags are appended in this fixed order, so attributes 0x0019 give -PDO--CMP--RW-.
    if (attributes & Attr::Mappable)
        row[PrevFlags] += "-PDO-";
    if (attributes & Attr::Limits)
        row[PrevFlags] += "-CMP-";
    if (attributes & Attr::WriteOnly)
        row[PrevFlags] += "-WO-";
    if (attributes & Attr::ReadWrite)
        row[PrevFlags] += "-RW-";
    if (attributes & Attr::ReadOnly)
        row[PrevFlags] += "-RO-";

    // Every class bit is tested on its own: a later block overwrites an earlier one.
    for (const ClassBlock& block : Blocks) {
        if (!(attributes & block.bit))
            continue;
        row[PrevType] = block.typeName;
        // The first row's default gets 10 significant digits for REAL64, while other rows and all
        // limits get 5; REAL32 always shows 5.
        row[PrevDefault] = BufferText(block, entry.Value, entry.DataSize, radix, firstRow ? 10 : 5);
        if (attributes & Attr::Limits) {
            row[PrevMin] = BufferText(block, entry.LowLimit, entry.DataSize, radix, 5);
            row[PrevMax] = BufferText(block, entry.HighLimit, entry.DataSize, radix, 5);
        } else {
            row[PrevMin].clear();
            row[PrevMax].clear();
        }
    }
    return row;
}
