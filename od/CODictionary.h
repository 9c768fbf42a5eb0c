// Object dictionary model: value buffers, entries, the entry list and the
// hexadecimal reader shared by the pages, the value editor and the EDS reader.
#pragma once

#include <cstdint>

// The Attributes bit layout of an entry. It travels on the link unchanged
// (read answer and download header), so every bit is part of the wire format.
namespace Attr {
constexpr uint16_t ReadWrite = 0x0001;  // rw, rwr, rww
constexpr uint16_t ReadOnly = 0x0002;   // ro, const
constexpr uint16_t WriteOnly = 0x0004;  // wo
constexpr uint16_t Mappable = 0x0008;   // PDO-mappable
constexpr uint16_t Limits = 0x0010;     // LowLimit and HighLimit hold the limits
constexpr uint16_t U8 = 0x0020;         // BOOLEAN, UNSIGNED8
constexpr uint16_t U16 = 0x0040;        // UNSIGNED16
constexpr uint16_t U32 = 0x0080;        // UNSIGNED24, UNSIGNED32 (held in 4 bytes)
constexpr uint16_t U64 = 0x0100;        // UNSIGNED40 .. UNSIGNED64 (held in 8 bytes)
constexpr uint16_t I8 = 0x0200;         // INTEGER8
constexpr uint16_t I16 = 0x0400;        // INTEGER16
constexpr uint16_t I32 = 0x0800;        // INTEGER24, INTEGER32
constexpr uint16_t I64 = 0x1000;        // INTEGER40 .. INTEGER64
constexpr uint16_t F32 = 0x2000;        // REAL32
constexpr uint16_t F64 = 0x4000;        // REAL64
constexpr uint16_t Text = 0x8000;       // strings and time types, shown as characters
constexpr uint16_t TypeClassMask = 0xFFE0;
}  // namespace Attr

// An owned byte buffer holding one value or limit exactly as it travels on the
// link (little-endian integers and floats, text without a terminating NUL).
// Not copyable: whoever declares it owns it and passes it by reference.
class COData {
public:
    COData() = default;
    ~COData();
    COData(const COData&) = delete;
    COData& operator=(const COData&) = delete;

    uint8_t* Data = nullptr;  // null exactly when Size is 0
    int32_t Size = 0;

    void SetText(const char* text);
    void SetBytes(const void* bytes, int32_t length);
    void SetU8(uint8_t v);
    void SetU16(uint16_t v);
    void SetU32(uint32_t v);
    void SetU64(uint64_t v);
    void SetI8(int8_t v);
    void SetI16(int16_t v);
    void SetI32(int32_t v);
    void SetI64(int64_t v);
    void SetF32(float v);
    void SetF64(double v);

    // Getters read the first bytes of the buffer; bytes the buffer lacks read
    // as zero, so a short or empty value never reads past its end.
    uint8_t GetU8() const;
    uint16_t GetU16() const;
    uint32_t GetU32() const;
    uint64_t GetU64() const;
    int8_t GetI8() const;
    int16_t GetI16() const;
    int32_t GetI32() const;
    int64_t GetI64() const;
    float GetF32() const;
    double GetF64() const;
    const uint8_t* GetData() const { return Data; }

    void Clear();

private:
    uint64_t ReadLittleEndian(int width) const;
    void StoreLittleEndian(uint64_t v, int width);
};

// One object dictionary entry as the link and the EDS reader exchange it.
struct TCOObject {
    uint16_t Index = 0;
    uint8_t SubIndex = 0;
    uint32_t DataSize = 0;
    uint16_t Attributes = 0;
    COData Value;
    COData LowLimit;
    COData HighLimit;
    TCOObject* NextObject = nullptr;  // not owned by the entry
};

// A singly linked list of entries that owns them. The cursor is shared by
// First, Next and Find: a Find during a walk moves the walk.
class Dictionary {
public:
    Dictionary() = default;
    ~Dictionary();
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;

    void Append(TCOObject* entry);
    bool First(TCOObject*& out);
    bool Next(TCOObject*& out);
    bool Find(uint16_t index, uint8_t subIndex, TCOObject*& out);
    void Clear();

    TCOObject* Head = nullptr;
    TCOObject* Tail = nullptr;
    TCOObject* Cursor = nullptr;

    // False when the list was filled by a reading that failed part way:
    // such a dictionary must never be sent to a drive.
    bool Usable = true;
};

// Hexadecimal text to a 64-bit value. Every character counts by the same
// rule (low nibble, plus 9 when bit 0x40 is set), digits are added with
// their weights modulo 2^64, and nothing is ever reported.
uint64_t HexToUInt64(const char* text);
