// The preview's texts for one entry: the type names as the preview shows
// them, both radixes, the REAL64 first-row quirk, and values that hold
// fewer bytes than their type reads.
#include <gtest/gtest.h>

#include <functional>

#include "od/DictionaryPreview.h"

namespace {

// One expected row: an action that fills the entry's Value, whether the entry is drawn as the
// first row, and the texts expected for type, size, Default in each radix, and flags.
struct PreviewCase {
    const char* name;
    std::function<void(TCOObject&)> fill;
    bool firstRow;
    const char* type;
    const char* size;
    const char* decimal;  // the Default column in radix 10
    const char* hex;      // and in radix 16
    const char* flags;
};

// Gives every case the same keys, 0x2001 sub 0x0A, so the index and subindex texts can be checked
// against fixed strings. Attributes and DataSize come from the parallel arrays below.
void Init(TCOObject& entry, uint16_t attributes, uint32_t dataSize)
{
    entry.Index = 0x2001;
    entry.SubIndex = 0x0A;
    entry.Attributes = attributes;
    entry.DataSize = dataSize;
}

}  // namespace

TEST(DictionaryPreview, ValuesTypesAndFlags)
{
    // Worked examples: INTEGER8 stored as 0xFF shows -1 in radix 10 and sixteen f's in radix 16,
    // so signed values are widened to 64 bits before hex formatting. SetU16(7) under the U32 class
    // holds two bytes, fewer than four, so Default stays empty. The U8 | I16 case is named as
    // INTEGER16 and also shows no value, because one byte is shorter than two.
    const PreviewCase cases[] = {
        {"UNSIGNED8 200", [](TCOObject& e) { e.Value.SetU8(200); }, false, "UNDIGNED8", "1", "200", "c8", ""},
        {"INTEGER16 -2", [](TCOObject& e) { e.Value.SetI16(-2); }, false, "INTEGER16", "2", "-2",
         "fffffffffffffffe", ""},
        {"INTEGER8 FF", [](TCOObject& e) { e.Value.SetU8(0xFF); }, false, "INTEGER8", "1", "-1",
         "ffffffffffffffff", ""},
        {"UNSIGNED64 top", [](TCOObject& e) { e.Value.SetU64(~0ull); }, false, "UNDIGNED64", "8",
         "18446744073709551615", "ffffffffffffffff", ""},
        {"INTEGER24 -5 in 4 bytes", [](TCOObject& e) { e.Value.SetI32(-5); }, false, "INTEGER32", "3", "-5",
         "fffffffffffffffb", ""},
        {"REAL32", [](TCOObject& e) { e.Value.SetF32(1234567.0f); }, false, "REAL32", "4", "1.2346e+06",
         "1.2346e+06", ""},
        {"REAL64 first row", [](TCOObject& e) { e.Value.SetF64(0.333333333333); }, true, "REAL64", "8",
         "0.3333333333", "0.3333333333", ""},
        {"REAL64 later row", [](TCOObject& e) { e.Value.SetF64(0.333333333333); }, false, "REAL64", "8", "0.33333",
         "0.33333", ""},
        {"empty text filled", [](TCOObject& e) { e.Value.SetText("        "); }, false, "STRING", "8", "        ",
         "        ", ""},
        {"text cut at DataSize", [](TCOObject& e) { e.Value.SetText("abcdef"); }, false, "STRING", "3", "abc", "abc",
         ""},
        {"no class", [](TCOObject& e) { e.Value.SetU8(9); }, false, "", "0", "", "", ""},
        {"value shorter than its type", [](TCOObject& e) { e.Value.SetU16(7); }, false, "UNDIGNED32", "4", "", "",
         ""},
        {"two class bits: the later one shows", [](TCOObject& e) { e.Value.SetU8(3); }, false, "INTEGER16", "1", "",
         "", ""},
        {"ro, PDO and limits", [](TCOObject& e) { e.Value.SetU8(1); }, false, "UNDIGNED8", "1", "1", "1",
         "-PDO--CMP--RO-"},
        {"all access marks", [](TCOObject& e) { e.Value.SetU8(1); }, false, "UNDIGNED8", "1", "1", "1",
         "-PDO--WO--RW-"},
    };
    // Attributes per case, in the same order as the cases; keeping them in a separate array lets a
    // case combine several bits.
    const uint16_t attributes[] = {
        Attr::U8,  Attr::I16,  Attr::I8, Attr::U64, Attr::I32, Attr::F32, Attr::F64, Attr::F64, Attr::Text, Attr::Text,
        0,         Attr::U32,  Attr::U8 | Attr::I16,
        Attr::U8 | Attr::ReadOnly | Attr::Mappable | Attr::Limits, Attr::U8 | Attr::WriteOnly | Attr::ReadWrite | Attr::Mappable,
    };
    // DataSize per case: 0 for the case with no class, and 3 for the texts that are cut.
    const uint32_t sizes[] = {1, 2, 1, 8, 3, 4, 8, 8, 8, 3, 0, 4, 1, 1, 1};
    // Keeps the three parallel arrays the same length, so a case added to one array cannot index
    // past the end of the others.
    static_assert(std::size(cases) == std::size(attributes) && std::size(cases) == std::size(sizes));
    for (size_t k = 0; k < std::size(cases); ++k) {
        const PreviewCase& c = cases[k];
        SCOPED_TRACE(c.name);
        TCOObject entry;
        Init(entry, attributes[k], sizes[k]);
        c.fill(entry);
        // Only cases flagged with Limits get limit bytes; this test does not check their Min and
        // Max columns.
        if (entry.Attributes & Attr::Limits) {
            entry.LowLimit.SetU8(0);
            entry.HighLimit.SetU8(100);
        }
        // Each entry is drawn in both radixes. Only the Default column is expected to change, and
        // for REAL and text entries both expected strings are the same.
        for (int radix : {10, 16}) {
            const PreviewRow row = PreviewRowTexts(entry, radix, c.firstRow);
            EXPECT_EQ(row[PrevIndex], "2001");
            EXPECT_EQ(row[PrevSub], "0A");
            EXPECT_EQ(row[PrevType], c.type);
            EXPECT_EQ(row[PrevSize], c.size);
            EXPECT_EQ(row[PrevDefault], radix == 10 ? c.decimal : c.hex) << "radix " << radix;
            EXPECT_EQ(row[PrevFlags], c.flags);
        }
    }
}

TEST(DictionaryPreview, LimitsOnlyWithTheirFlagAndInTheRowsRadix)
{
    TCOObject entry;
    Init(entry, Attr::U16 | Attr::Limits, 2);
    entry.Value.SetU16(1500);
    entry.LowLimit.SetU16(100);
    entry.HighLimit.SetU16(3000);
    // In radix 16 the limits 100 and 3000 print as 64 and bb8, in lower case and with no prefix.
    PreviewRow row = PreviewRowTexts(entry, 16, false);
    EXPECT_EQ(row[PrevMin], "64");
    EXPECT_EQ(row[PrevMax], "bb8");

    // Dropping the Limits flag empties Min and Max even though LowLimit and HighLimit still hold
    // bytes.
    entry.Attributes = Attr::U16;
    row = PreviewRowTexts(entry, 10, false);
    EXPECT_EQ(row[PrevMin], "");
    EXPECT_EQ(row[PrevMax], "");

    // REAL64 limits keep five digits in the first row too; short ones stay empty.
    TCOObject real;
    Init(real, Attr::F64 | Attr::Limits, 8);
    real.Value.SetF64(2.0 / 3.0);
    real.LowLimit.SetF64(1.0 / 3.0);
    // One byte is shorter than the eight bytes REAL64 reads.
    real.HighLimit.SetU8(1);
    row = PreviewRowTexts(real, 10, true);
    EXPECT_EQ(row[PrevDefault], "0.6666666667");
    EXPECT_EQ(row[PrevMin], "0.33333");
    EXPECT_EQ(row[PrevMax], "");

    // Text limits are cut at the entry's size.
    TCOObject text;
    // DataSize 2 cuts "aaaa" to "aa"; "z" is shorter than that and shows whole.
    Init(text, Attr::Text | Attr::Limits, 2);
    text.Value.SetText("ab");
    text.LowLimit.SetText("aaaa");
    text.HighLimit.SetText("z");
    row = PreviewRowTexts(text, 10, false);
    EXPECT_EQ(row[PrevMin], "aa");
    EXPECT_EQ(row[PrevMax], "z");
}
