/*
 * Checks COData's typed setters and getters, the Dictionary entry list and HexToUInt64 against
 * fixed expectations. The COData tests store a value through one width, compare its raw bytes and
 * Size, then read it back, including reads through widths the stored value does not have. The
 * Dictionary tests build entries with MakeEntry, link them with Append and walk them with First,
 * Next and Find. Those three share the dictionary's Cursor field, so a Find decides where the next
 * Next continues.
 */
#include "od/CODictionary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Copies a value's bytes into a vector so gtest can compare and print them. An empty value gives
// an empty vector without reading Data.
std::vector<uint8_t> Bytes(const COData& d)
{
    return d.Size == 0 ? std::vector<uint8_t>{} : std::vector<uint8_t>(d.Data, d.Data + d.Size);
}

// Builds an entry with only its two keys set. None of the tests delete these entries; each one is
// handed to a Dictionary by Append.
TCOObject* MakeEntry(uint16_t index, uint8_t subIndex)
{
    auto* e = new TCOObject;
    e->Index = index;
    e->SubIndex = subIndex;
    return e;
}

}  // namespace

// Every setter stores its width in little-endian order, and the getter of the
// same width gives the value back.
TEST(COData, RoundTripEveryWidth)
{
    // Each case names one setter, gives the exact bytes it must store and supplies a check that
    // reads the value back through the getter.
    struct Case {
        const char* name;
        std::function<void(COData&)> set;
        std::vector<uint8_t> bytes;
        std::function<bool(const COData&)> readsBack;
    };
    // Worked example: U16 258 is 0x0102, so it is stored low byte first as {2, 1}. I16 -2 is
    // stored as {0xFE, 0xFF} and reads back as 0xFFFE through GetU16, so both signs share the same
    // bytes. The text case checks that GetData points at the stored bytes.
    const std::vector<Case> cases = {
        {"U8 255", [](COData& d) { d.SetU8(255); }, {0xFF}, [](const COData& d) { return d.GetU8() == 255; }},
        {"I8 -1", [](COData& d) { d.SetI8(-1); }, {0xFF}, [](const COData& d) { return d.GetI8() == -1; }},
        {"U16 258", [](COData& d) { d.SetU16(258); }, {2, 1}, [](const COData& d) { return d.GetU16() == 258; }},
        {"I16 -2", [](COData& d) { d.SetI16(-2); }, {0xFE, 0xFF},
         [](const COData& d) { return d.GetI16() == -2 && d.GetU16() == 0xFFFE; }},
        {"U32", [](COData& d) { d.SetU32(0x12345678); }, {0x78, 0x56, 0x34, 0x12},
         [](const COData& d) { return d.GetU32() == 0x12345678; }},
        {"I32 min", [](COData& d) { d.SetI32(INT32_MIN); }, {0, 0, 0, 0x80},
         [](const COData& d) { return d.GetI32() == INT32_MIN; }},
        {"U64", [](COData& d) { d.SetU64(0x0102030405060708ULL); }, {8, 7, 6, 5, 4, 3, 2, 1},
         [](const COData& d) { return d.GetU64() == 0x0102030405060708ULL; }},
        {"I64 -2", [](COData& d) { d.SetI64(-2); }, {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         [](const COData& d) { return d.GetI64() == -2; }},
        {"F32 1.5", [](COData& d) { d.SetF32(1.5f); }, {0x00, 0x00, 0xC0, 0x3F},
         [](const COData& d) { return d.GetF32() == 1.5f; }},
        {"F64 1.5", [](COData& d) { d.SetF64(1.5); }, {0, 0, 0, 0, 0, 0, 0xF8, 0x3F},
         [](const COData& d) { return d.GetF64() == 1.5; }},
        {"text save", [](COData& d) { d.SetText("save"); }, {'s', 'a', 'v', 'e'},
         [](const COData& d) { return d.GetData() == d.Data; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COData d;
        d.SetText("something longer than any number");  // the setter must replace it
        c.set(d);
        EXPECT_EQ(Bytes(d), c.bytes);
        // Size is a signed 32-bit count, so the expected length is cast before comparing.
        EXPECT_EQ(d.Size, static_cast<int32_t>(c.bytes.size()));
        EXPECT_TRUE(c.readsBack(d));
    }
}

// A zero-length text or byte set brings the value back to its default state of null Data and zero
// Size, whatever it held before. A null text pointer also leaves Size at zero.
TEST(COData, EmptyTextAndZeroLengthLeaveItEmpty)
{
    COData d;
    EXPECT_EQ(d.Data, nullptr);
    EXPECT_EQ(d.Size, 0);
    d.SetText("abc");
    d.SetText("");
    EXPECT_EQ(d.Data, nullptr);
    EXPECT_EQ(d.Size, 0);
    d.SetU32(5);
    d.SetBytes("xyz", 0);
    EXPECT_EQ(d.Data, nullptr);
    EXPECT_EQ(d.Size, 0);
    d.SetText(nullptr);
    EXPECT_EQ(d.Size, 0);
}  // the destructor of an emptied value must not free twice (sanitizer run)

// A value shorter than the getter's width reads its missing bytes as zero and
// never past its end (the sanitizer run checks the "past the end" half).
TEST(COData, GettersOnShortBuffersZeroFill)
{
    COData empty;
    EXPECT_EQ(empty.GetU8(), 0u);
    EXPECT_EQ(empty.GetU64(), 0u);
    EXPECT_EQ(empty.GetI32(), 0);
    EXPECT_EQ(empty.GetF64(), 0.0);
    EXPECT_EQ(empty.GetData(), nullptr);

    // One stored byte becomes the low byte of any wider read, and the missing bytes read as zero,
    // so 0xFF reads as 0x00FF from GetU16. GetI8 sees the whole byte and sign-extends it to -1.
    COData one;
    one.SetU8(0xFF);
    EXPECT_EQ(one.GetU16(), 0x00FFu);
    EXPECT_EQ(one.GetU32(), 0x000000FFu);
    EXPECT_EQ(one.GetU64(), 0xFFu);
    EXPECT_EQ(one.GetI16(), 0x00FF);  // no sign from a byte that is not there
    EXPECT_EQ(one.GetI8(), -1);

    // Three bytes {1, 2, 3} read little-endian as 0x030201, both from the four-byte getter and
    // from the eight-byte getter.
    COData three;
    const uint8_t b[3] = {1, 2, 3};
    three.SetBytes(b, 3);
    EXPECT_EQ(three.GetU32(), 0x030201u);
    EXPECT_EQ(three.GetU64(), 0x030201u);

    // Going the other way, narrower getters take only the low bytes of a wider value, for example
    // 0x7788 for 16 bits.
    COData wide;
    wide.SetU64(0x1122334455667788ULL);
    EXPECT_EQ(wide.GetU8(), 0x88u);
    EXPECT_EQ(wide.GetU16(), 0x7788u);
    EXPECT_EQ(wide.GetU32(), 0x55667788u);
}

TEST(Dictionary, AppendFirstNextWalksInOrder)
{
    Dictionary d;
    // A non-null marker that is never dereferenced, so the test can tell whether First writes its
    // out argument.
    TCOObject* out = reinterpret_cast<TCOObject*>(0x1);
    EXPECT_FALSE(d.First(out));
    EXPECT_EQ(out, reinterpret_cast<TCOObject*>(0x1));  // untouched on an empty list

    TCOObject* a = MakeEntry(0x1000, 0);
    a->NextObject = reinterpret_cast<TCOObject*>(0x2);  // Append must reset a stale link
    d.Append(a);
    EXPECT_EQ(d.Head, a);
    EXPECT_EQ(d.Tail, a);
    EXPECT_EQ(a->NextObject, nullptr);
    TCOObject* b = MakeEntry(0x1018, 1);
    d.Append(b);
    EXPECT_EQ(d.Tail, b);

    ASSERT_TRUE(d.First(out));
    EXPECT_EQ(out, a);
    ASSERT_TRUE(d.Next(out));
    EXPECT_EQ(out, b);
    EXPECT_FALSE(d.Next(out));  // past the end: out and Cursor become null
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(d.Cursor, nullptr);
    out = b;
    EXPECT_FALSE(d.Next(out));  // a second Next leaves out alone
    EXPECT_EQ(out, b);
}

TEST(Dictionary, FindMovesTheSharedCursor)
{
    Dictionary d;
    TCOObject* out = nullptr;
    d.Cursor = nullptr;
    EXPECT_FALSE(d.Find(0x1000, 0, out));

    d.Append(MakeEntry(0x1000, 0));
    d.Append(MakeEntry(0x1018, 0));
    d.Append(MakeEntry(0x1018, 2));
    ASSERT_TRUE(d.First(out));
    // Find returns the first entry that matches both keys: 0x1018/0, not 0x1018/2, which has the
    // same index.
    ASSERT_TRUE(d.Find(0x1018, 0, out));
    EXPECT_EQ(out->Index, 0x1018);
    EXPECT_EQ(out->SubIndex, 0);
    EXPECT_EQ(d.Cursor, out);
    TCOObject* next = nullptr;
    ASSERT_TRUE(d.Next(next));  // the walk goes on from the found entry
    EXPECT_EQ(next->SubIndex, 2);

    // A failed Find leaves out alone but clears Cursor, so a Next after it reports the end.
    TCOObject* kept = out;
    EXPECT_FALSE(d.Find(0x1018, 1, out));
    EXPECT_EQ(out, kept);
    EXPECT_EQ(d.Cursor, nullptr);
}

TEST(Dictionary, ClearEmptiesAndAcceptsAppendAgain)
{
    Dictionary d;
    d.Clear();
    EXPECT_EQ(d.Head, nullptr);
    // Gives the entry bytes in all three of its values, so Clear meets entries that hold data of
    // their own.
    TCOObject* e = MakeEntry(0x6040, 0);
    e->Value.SetU16(6);
    e->LowLimit.SetU16(0);
    e->HighLimit.SetU16(15);
    d.Append(e);
    d.Append(MakeEntry(0x6041, 0));
    // Usable is forced false so the test can show that Clear sets it back to true.
    d.Usable = false;
    d.Clear();
    EXPECT_EQ(d.Head, nullptr);
    EXPECT_EQ(d.Tail, nullptr);
    EXPECT_EQ(d.Cursor, nullptr);
    EXPECT_TRUE(d.Usable);
    d.Append(MakeEntry(0x6060, 0));
    TCOObject* out = nullptr;
    ASSERT_TRUE(d.First(out));
    EXPECT_EQ(out->Index, 0x6060);
}

// Characters outside the hex set are given values instead of being rejected: G counts as 16 and x
// as 17, and a blank gives 0. Worked example: "g0" is 16 × 16 = 0x100. With seventeen digits, the
// leading 1 falls outside the last sixteen, so the result is all ones.
TEST(HexToUInt64, Quirks)
{
    struct Case {
        const char* text;
        uint64_t expected;
    };
    const Case cases[] = {
        {"ff", 0xFF},
        {"FF", 0xFF},
        {"", 0},
        {"0", 0},
        {"1234abcd", 0x1234ABCD},
        {"G", 16},
        {"x", 17},
        {" ", 0},
        {"0x10", 0x1110},                     // the x is a digit worth 17 at weight 256
        {"1ffffffffffffffff", ~uint64_t(0)},  // only the last 16 characters count
        {"ffffffffffffffff", ~uint64_t(0)},
        {"g0", 0x100},                        // a digit above 15 carries
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        EXPECT_EQ(HexToUInt64(c.text), c.expected);
    }
    // A null pointer gives 0.
    EXPECT_EQ(HexToUInt64(nullptr), 0u);
}
