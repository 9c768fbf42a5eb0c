/*
 * Holds each value as a malloc-owned byte buffer in little-endian order, and keeps entries in a
 * singly linked list that owns them. Every setter goes through SetBytes, which frees the old
 * buffer first, so a failed or empty set leaves Data null and Size 0. Every getter goes through
 * ReadLittleEndian, which reads missing bytes as zero. The list's Head, Tail and Cursor move
 * together: Append links at Tail, First and Find reposition the shared Cursor that Next advances,
 * and Clear deletes each entry and marks the list usable again. HexToUInt64 stands apart as a
 * plain text converter.
 */
#include "od/CODictionary.h"

#include <cstdlib>
#include <cstring>
#include <new>

COData::~COData() { Clear(); }

void COData::Clear()
{
    std::free(Data);
    Data = nullptr;
    Size = 0;
}

void COData::SetBytes(const void* bytes, int32_t length)
{
    // Clearing first means a null, empty or failed copy leaves the value empty rather than still
    // holding the old bytes.
    Clear();
    if (length <= 0 || bytes == nullptr)
        return;
    auto* buffer = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(length)));
    if (buffer == nullptr)
        return;  // allocation failure leaves the value empty
    std::memcpy(buffer, bytes, static_cast<size_t>(length));
    Data = buffer;
    Size = length;
}

void COData::SetText(const char* text)
{
    SetBytes(text, text ? static_cast<int32_t>(std::strlen(text)) : 0);
}

// Byte i takes bits 8i to 8i+7, so SetU16(0x1234) stores 0x34 then 0x12; the shown callers pass
// widths of 1 to 8, within the local array.
void COData::StoreLittleEndian(uint64_t v, int width)
{
    uint8_t bytes[8];
    for (int i = 0; i < width; ++i)
        bytes[i] = static_cast<uint8_t>(v >> (8 * i));
    SetBytes(bytes, width);
}

uint64_t COData::ReadLittleEndian(int width) const
{
    uint64_t v = 0;
    // Only the bytes present are read: GetI16 on the one-byte value 0xFF reads 0x00FF and returns
    // 255, not -1.
    const int available = Size < width ? Size : width;
    for (int i = 0; i < available; ++i)
        v |= static_cast<uint64_t>(Data[i]) << (8 * i);
    return v;
}

void COData::SetU8(uint8_t v) { StoreLittleEndian(v, 1); }
void COData::SetU16(uint16_t v) { StoreLittleEndian(v, 2); }
void COData::SetU32(uint32_t v) { StoreLittleEndian(v, 4); }
void COData::SetU64(uint64_t v) { StoreLittleEndian(v, 8); }
void COData::SetI8(int8_t v) { StoreLittleEndian(static_cast<uint8_t>(v), 1); }
void COData::SetI16(int16_t v) { StoreLittleEndian(static_cast<uint16_t>(v), 2); }
void COData::SetI32(int32_t v) { StoreLittleEndian(static_cast<uint32_t>(v), 4); }
void COData::SetI64(int64_t v) { StoreLittleEndian(static_cast<uint64_t>(v), 8); }

void COData::SetF32(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    StoreLittleEndian(bits, 4);
}

void COData::SetF64(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    StoreLittleEndian(bits, 8);
}

uint8_t COData::GetU8() const { return static_cast<uint8_t>(ReadLittleEndian(1)); }
uint16_t COData::GetU16() const { return static_cast<uint16_t>(ReadLittleEndian(2)); }
uint32_t COData::GetU32() const { return static_cast<uint32_t>(ReadLittleEndian(4)); }
uint64_t COData::GetU64() const { return ReadLittleEndian(8); }
int8_t COData::GetI8() const { return static_cast<int8_t>(GetU8()); }
int16_t COData::GetI16() const { return static_cast<int16_t>(GetU16()); }
int32_t COData::GetI32() const { return static_cast<int32_t>(GetU32()); }
int64_t COData::GetI64() const { return static_cast<int64_t>(GetU64()); }

float COData::GetF32() const
{
    const uint32_t bits = GetU32();
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

double COData::GetF64() const
{
    const uint64_t bits = GetU64();
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

Dictionary::~Dictionary() { Clear(); }

void Dictionary::Append(TCOObject* entry)
{
    // Cutting the link stops an entry that still points into another chain from pulling that chain
    // into this list.
    entry->NextObject = nullptr;
    if (Head == nullptr) {
        Head = Tail = entry;
    } else {
        Tail->NextObject = entry;
        Tail = entry;
    }
}

bool Dictionary::First(TCOObject*& out)
{
    if (Head == nullptr)
        return false;
    Cursor = Head;
    out = Head;
    return true;
}

bool Dictionary::Next(TCOObject*& out)
{
    if (Cursor == nullptr)
        return false;
    // Once the walk passes Tail, Cursor is null and every further Next returns false until First
    // is called.
    Cursor = Cursor->NextObject;
    out = Cursor;
    return Cursor != nullptr;
}

bool Dictionary::Find(uint16_t index, uint8_t subIndex, TCOObject*& out)
{
    if (Head == nullptr)
        return false;
    // A miss leaves Cursor null, which ends any walk in progress.
    for (Cursor = Head; Cursor != nullptr; Cursor = Cursor->NextObject) {
        if (Cursor->Index == index && Cursor->SubIndex == subIndex) {
            out = Cursor;
            return true;
        }
    }
    return false;
}

void Dictionary::Clear()
{
    TCOObject* entry = Head;
    while (entry != nullptr) {
        TCOObject* next = entry->NextObject;
        delete entry;
        entry = next;
    }
    Head = Tail = Cursor = nullptr;
    // Resetting Usable lets a list emptied after a failed reading be filled again.
    Usable = true;
}

uint64_t HexToUInt64(const char* text)
{
    if (text == nullptr)
        return 0;
    const size_t n = std::strlen(text);
    uint64_t result = 0;
    for (size_t i = 0; i < n; ++i) {
        // With n characters, the first has weight n-1; for "1A", '1' gives 1<<4 and 'A' (0x41)
        // gives 1+9=10, so the total is 26.
        const size_t weight = n - 1 - i;  // power of 16
        if (weight >= 16)
            continue;  // 16^16 and above vanish modulo 2^64
        const unsigned char c = static_cast<unsigned char>(text[i]);
        uint64_t digit = c & 0x0F;
        if (c & 0x40)
            digit += 9;
        result += digit << (4 * weight);
    }
    return result;
}
