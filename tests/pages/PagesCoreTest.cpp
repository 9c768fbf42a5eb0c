// The Qt-free rules of the pages: EDS description lines and cells, the
// object list line, the value texts of the editor and the write encoding.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "od/CODictionary.h"
#include "od/EdsReader.h"
#include "od/EdsSections.h"
#include "util/HexText.h"
#include "pages/EdsDescription.h"
#include "pages/PageFixtures.h"
#include "pages/PageRows.h"
#include "pages/ValueEntry.h"
#include "pages/WriteEncoding.h"

namespace {

TextLines FixtureLines(const char* name) { return SplitLines(PageFixture(name)); }

// Runs the two description steps in the order the pages use them. ExtractEdsObject gathers the
// lines of the object's section from the Page.eds fixture, then FillDescriptionCells sets the
// row's cells from those lines. The row starts default-built, so a cell that no line names stays
// empty.
GridRow Described(uint32_t index, uint32_t sub)
{
    TextLines lines;
    ExtractEdsObject(index, sub, FixtureLines("Page.eds"), lines);
    GridRow row;
    FillDescriptionCells(row, lines);
    return row;
}

} // namespace

// From the cases: the number after the key is read as hexadecimal behind "0x" and as decimal
// otherwise, so "7" and "0x0007" get the same name, and " 27" reads as 27. A code with no name, no
// digits or a differently cased key leaves the line exactly as it came in.
TEST(EdsDescription, AnnotatesDataTypeAndObjectTypeLines)
{
    // Each case pairs an input line with the exact text expected back, appended name included.
    struct Case {
        const char* Line;
        const char* Annotated;
    } cases[] = {
        {"DataType=0x0007", "DataType=0x0007 (UNSIGNED32)"},
        {"DataType=7", "DataType=7 (UNSIGNED32)"},
        {"DataType=0x0009", "DataType=0x0009 (VISEBLE STRING)"},
        {"DataType=0x0010", "DataType=0x0010 (INTEGER24)"},
        {"DataType=0x0023", "DataType=0x0023 (IDENTITY)"},
        {"DataType=0x0040", "DataType=0x0040"},
        {"DataType=0x000E", "DataType=0x000E"},
        {"DataType=0x0017", "DataType=0x0017"},
        {"DataType=0x0000", "DataType=0x0000"},
        {"DataType=abc", "DataType=abc"},
        {"DataType= 27", "DataType= 27 (UNSIGNED64)"},
        {"ObjectType=0x7", "ObjectType=0x7 (VAR)"},
        {"ObjectType=0x9", "ObjectType=0x9 (RECORD)"},
        {"ObjectType=0x07", "ObjectType=0x07 (NULL)"}, // one digit after "0x"
        {"ObjectType=0X7", "ObjectType=0X7 (NULL)"},   // no "0x": read as decimal
        {"DataType=0x0020", "DataType=0x0020 (PDO COMM PAR)"},
        {"DataType=", "DataType="},
        {"ObjectType=8", "ObjectType=8 (ARRAY)"},
        {"ObjectType=3", "ObjectType=3"},
        {"datatype=0x0007", "datatype=0x0007"}, // the key is matched as written
        {"ParameterName=Speed", "ParameterName=Speed"},
        // One line with both keys: the data type's name, or else the object type's.
        {"ObjectType=0x7 DataType", "ObjectType=0x7 DataType (UNSIGNED32)"},
        {"DataType=0x0 ObjectType", "DataType=0x0 ObjectType (NULL)"},
    };
    // Streaming the input line into the failure message names the case that failed.
    for (const Case& c : cases)
        EXPECT_EQ(AnnotateEdsLine(c.Line), c.Annotated) << c.Line;
}

// The same `lines` vector is reused on purpose: the empty results for sub 0 and for 0x2004 show
// that each call replaces what the previous call left.
TEST(EdsDescription, ExtractsSectionsByHeaderForms)
{
    const TextLines eds = FixtureLines("Page.eds");
    TextLines lines;
    ExtractEdsObject(0x1018, 1, eds, lines);
    // Sub 1 gives its key lines with the DataType line already annotated, plus the section's
    // trailing blank line.
    EXPECT_EQ(lines, (TextLines{"ParameterName=Vendor-ID", "DataType=7 (UNSIGNED32)", "AccessType=RO", ""}));
    ExtractEdsObject(0x1018, 2, eds, lines);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "ParameterName=Product code");
    ExtractEdsObject(0x1018, 0, eds, lines);
    EXPECT_TRUE(lines.empty());
    // A header on the last line: no lines, no error.
    ExtractEdsObject(0x2004, 0, eds, lines);
    EXPECT_TRUE(lines.empty());
    // A duplicated section contributes both occurrences in file order.
    ExtractEdsObject(0x2002, 0, eds, lines);
    // Two occurrences give 8 lines in all, each ending in its blank line; the sixth line,
    // HighLimit=100, belongs to the second occurrence.
    EXPECT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines.back(), "");
    EXPECT_EQ(lines[5], "HighLimit=100");
}

// For every header in the fixture and in the shipped dictionary file, the EdsSectionIndex lookup
// must return exactly what the linear scan of ExtractEdsObject returns.
TEST(EdsDescription, SectionIndexGivesTheSameLinesAsTheScan)
{
    // Read in binary mode, so line ends reach SplitLines as they are in the file.
    std::ifstream file(std::string(TESSALINE_SOURCE_DIR) + "/data/dictionary/1A2B00C4.eds", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    for (const TextLines& eds : {FixtureLines("Page.eds"), SplitLines(text.str())}) {
        const EdsSectionIndex index(eds);
        int compared = 0;
        for (const std::string& line : eds) {
            uint32_t object = 0, sub = 0;
            // Skips any line that is not a header: one shorter than 6 characters, one not starting
            // with '[', or one whose four characters after '[' do not scan as hex. For example,
            // "[6041]" gives object 0x6041.
            if (line.size() < 6 || line[0] != '[' || !ScanHexField(line.substr(1, 4), 4, object))
                continue;
            // Only "sub" directly after the four index digits marks a sub-index, as in
            // "[1018sub2]", and its digits are taken from offset 8. Any other header keeps sub 0.
            const size_t subAt = ToLower(line).find("sub");
            if (subAt == 5)
                ScanHexField(line.substr(8), 2, sub);
            TextLines scanned, indexed;
            ExtractEdsObject(object, sub, eds, scanned);
            index.Extract(object, sub, indexed);
            EXPECT_EQ(indexed, scanned) << line;
            ++compared;
        }
        // More than five headers must have been compared, so a loop that silently skipped every
        // line still fails.
        EXPECT_GT(compared, 5);
        TextLines none;
        // An index with no section yields no lines from the index either.
        index.Extract(0x7777, 0, none);
        EXPECT_TRUE(none.empty());
    }
}

// The pages describe a section as the object the EDS reader (and so the
// simulated drive and a download) makes of it, never as another one.
TEST(EdsDescription, EveryHeaderDescribesTheObjectTheEdsReaderReads)
{
    // Each header spelling goes through ParseEdsLines first, and the object the reader makes of it
    // is then looked up by the description functions, so both sides must agree on its address.
    for (const char* header : {"[0x60]", "[0x60sub1]", "[ 060]", "[1018sub 0x2]", "[1A00SUB10]", "[2001]"}) {
        SCOPED_TRACE(header);
        const TextLines eds = {header, "ParameterName=Probe", "DataType=0x0005", "DefaultValue=1"};
        Dictionary dictionary;
        ASSERT_TRUE(ParseEdsLines(eds, "probe.eds", dictionary).Ok);
        TCOObject* entry = nullptr;
        // The single section gives the dictionary exactly one object, the one First returns.
        ASSERT_TRUE(dictionary.First(entry));

        TextLines described;
        ExtractEdsObject(entry->Index, entry->SubIndex, eds, described);
        // The three key lines follow the header and no blank line ends this section, so three
        // lines are expected.
        EXPECT_EQ(described.size(), 3u);
        TextLines indexed;
        EdsSectionIndex(eds).Extract(entry->Index, entry->SubIndex, indexed);
        EXPECT_EQ(indexed, described);
        // The section list gives that same single address too.
        EXPECT_EQ(ListObjectSections(eds), (std::vector<ObjectAddress>{{entry->Index, entry->SubIndex}}));
    }
}

TEST(EdsDescription, FillsDescriptionCells)
{
    GridRow speed = Described(0x6041, 0);
    EXPECT_EQ(speed[ColName], "Speed");
    EXPECT_EQ(speed[ColAccess], "RO");
    EXPECT_EQ(speed[ColType], "UNSIGNED16");
    // Speed's section names no limits, so both limit cells stay empty.
    EXPECT_EQ(speed[ColMin], "");
    EXPECT_EQ(speed[ColMax], "");

    // "highlimit" in the name line sets the Max cell too; the later line wins.
    GridRow peak = Described(0x2000, 0);
    EXPECT_EQ(peak[ColName], "Peak current highlimit");
    // The Min cell keeps the text as written in the file, "0x64", not converted to decimal.
    EXPECT_EQ(peak[ColMin], "0x64");
    EXPECT_EQ(peak[ColMax], "24000");
    EXPECT_EQ(peak[ColAccess], "RW");

    // Object 0x2001 gets no type name, so its Type cell stays empty.
    EXPECT_EQ(Described(0x2001, 0)[ColType], "");
    EXPECT_EQ(Described(0x2003, 0)[ColType], "VISEBLE STRING");
    GridRow offset = Described(0x2002, 0);
    // Both occurrences of the duplicated section fill the row: the name comes from the later one,
    // and the Max of 100 comes from the HighLimit line.
    EXPECT_EQ(offset[ColName], "Offset (second)");
    EXPECT_EQ(offset[ColType], "INTEGER16");
    EXPECT_EQ(offset[ColMax], "100");

    // A cell that no line names keeps its text.
    GridRow kept;
    kept[ColMin] = "old";
    // Blanks around the key and the value are trimmed: "ParameterName = Name " gives "Name".
    FillDescriptionCells(kept, {"ParameterName = Name "});
    EXPECT_EQ(kept[ColName], "Name");
    EXPECT_EQ(kept[ColMin], "old");
}

// A line reads as "index [sub]". Leading blanks are skipped, anything after "]" is ignored, and
// the sub text is kept as written, " 2" included. An invalid line still returns whatever text
// fields were split off, such as "zz" or "xy".
TEST(EdsDescription, ParsesObjectListLines)
{
    struct Case {
        const char* Line;
        bool Valid;
        const char* Index;
        const char* Sub;
        uint32_t IndexValue, SubValue;
    } cases[] = {
        {"6040 [00]", true, "6040", "00", 0x6040, 0},
        {"  1018 [ 2] comment", true, "1018", " 2", 0x1018, 2},
        {"", false, "", "", 0, 0},
        {"6040 00", false, "", "", 0, 0},
        {"zz [00]", false, "zz", "00", 0, 0},
        {"2000 [xy]", false, "2000", "xy", 0x2000, 0},
    };
    for (const Case& c : cases) {
        const ObjectListLine parsed = ParseObjectListLine(c.Line);
        EXPECT_EQ(parsed.Valid, c.Valid) << c.Line;
        EXPECT_EQ(parsed.IndexText, c.Index) << c.Line;
        EXPECT_EQ(parsed.SubText, c.Sub) << c.Line;
        // The numbers are checked only for valid lines. "2000 [xy]" still yields Index 0x2000, but
        // that value is not part of its contract.
        if (c.Valid) {
            EXPECT_EQ(parsed.Index, c.IndexValue);
            EXPECT_EQ(parsed.SubIndex, c.SubValue);
        }
    }
}

// Row 0 is counted by RowCount but left out of the snapshot, so four rows give three entries. A
// row without an index has an empty Number in its snapshot entry, which marks it as not polled.
TEST(PageRowsStore, RowsWithoutAnObjectAreNotPolledAndRemovalShiftsRows)
{
    PageRows rows;
    rows.SetRowCount(4);
    rows.SetRow(1, {"1", "6041", "00"});
    rows.SetRow(2, {"2", "", ""});
    rows.SetRow(3, {"3", "2000", "00"});
    uint64_t generation = 0;
    const auto snapshot = rows.Snapshot(generation);
    ASSERT_EQ(snapshot.size(), 3u);
    EXPECT_EQ(snapshot[0].Number, "1");
    EXPECT_EQ(snapshot[1].Number, "");
    EXPECT_EQ(snapshot[2].Number, "3");

    // A value written under the snapshot's generation is accepted and keeps its radix alongside
    // it. After RemoveRow(2), both move up to row 2 together with the index 2000.
    EXPECT_TRUE(rows.SetValueIfCurrent(3, generation, "ff", 16));
    EXPECT_EQ(rows.ValueRadix(3), 16);
    rows.RemoveRow(2);
    EXPECT_EQ(rows.RowCount(), 3);
    EXPECT_EQ(rows.Cell(ColIndex, 2), "2000");
    EXPECT_EQ(rows.Cell(ColValue, 2), "ff");
    EXPECT_EQ(rows.ValueRadix(2), 16);
    // The removal made the snapshot's generation stale, so a reading taken earlier cannot land on
    // a row that shifted beneath it.
    EXPECT_FALSE(rows.SetValueIfCurrent(2, generation, "1", 10)); // read before the change
    // From rows "1" and "3" (after the first removal), two more removals would leave one row, yet
    // the count stays at 2 with a blank row 1.
    rows.RemoveRow(1);
    rows.RemoveRow(1);
    EXPECT_EQ(rows.RowCount(), 2);
    EXPECT_EQ(rows.Cell(ColNumber, 1), "");
}

// UNSIGNEDn types are Unsigned and INTEGERn types are Signed. Everything else is Textual, REAL64
// and the empty name included.
TEST(ValueText, ClassifiesTypesAndAccess)
{
    struct Case {
        const char* Type;
        TValueClass Class;
        int Width; // 0: unchanged
    } cases[] = {
        {"UNSIGNED16", TValueClass::Unsigned, 16},
        {"INTEGER48", TValueClass::Signed, 48},
        {"REAL64", TValueClass::Textual, 64},
        {"BOOLEAN", TValueClass::Textual, 0},
        {"UNSIGNED48", TValueClass::Unsigned, 48},
        {"INTEGER8", TValueClass::Signed, 8},
        {"VISEBLE STRING", TValueClass::Textual, 0},
        {"UNSIGNED24", TValueClass::Unsigned, 24},
        {"", TValueClass::Textual, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClassOfType(c.Type), c.Class) << c.Type;
        // The sentinel 99 proves that a name without a trailing width, such as BOOLEAN, leaves
        // `width` untouched and returns false.
        uint8_t width = 99;
        EXPECT_EQ(BitWidthOfType(c.Type, width), c.Width != 0) << c.Type;
        EXPECT_EQ(width, c.Width != 0 ? c.Width : 99) << c.Type;
    }
    // Only these four spellings count as writable; the case and a trailing blank both matter, so
    // "rw" and "RW " are refused.
    for (const char* access : {"RW", "WO", "RWR", "RWW"})
        EXPECT_TRUE(IsWritableAccess(access));
    for (const char* access : {"RO", "CONST", "", "rw", "RW "})
        EXPECT_FALSE(IsWritableAccess(access));
}

// Leading blanks are skipped and a sign is taken. Reading stops at the first non-digit, so "+12x3"
// gives 12, and the result wraps modulo 2^64, so "-1" gives UINT64_MAX.
TEST(ValueText, ConvertsBetweenTextAndNumber)
{
    EXPECT_EQ(DecimalTextToUInt64("  -1"), UINT64_MAX);
    EXPECT_EQ(DecimalTextToUInt64("+12x3"), 12u);
    EXPECT_EQ(DecimalTextToUInt64(""), 0u);
    EXPECT_EQ(DecimalTextToUInt64("18446744073709551615"), UINT64_MAX);
    EXPECT_EQ(DecimalTextToUInt64("18446744073709551616"), 0u); // modulo 2^64
    EXPECT_EQ(CellTextToNumber("ff", 16), 255u);
    EXPECT_EQ(CellTextToNumber("ffffffffffffff80", 16), static_cast<uint64_t>(-128));

    // Signed prints the value with its sign, Unsigned prints the bit pattern, and hexadecimal
    // always shows the lower-case 64-bit pattern. CutHexToWidth keeps the low width/4 digits, so
    // 16 bits turn "fffffffffffffffe" into "fffe", and shorter text stays as it is.
    EXPECT_EQ(NumberToText(-1, TValueClass::Signed, 10), "-1");
    EXPECT_EQ(NumberToText(-1, TValueClass::Unsigned, 10), "18446744073709551615");
    EXPECT_EQ(NumberToText(-2, TValueClass::Signed, 16), "fffffffffffffffe");
    EXPECT_EQ(NumberToText(0, TValueClass::Unsigned, 16), "0");
    EXPECT_EQ(CutHexToWidth("fffffffffffffffe", 16), "fffe");
    EXPECT_EQ(CutHexToWidth("5", 16), "5");
    EXPECT_EQ(CutHexToWidth("ffffffffff", 40), "ffffffffff");
}

TEST(ValueText, FiltersAndLimitsTheField)
{
    // Classes go in as raw numbers, so a value outside them can be tried: 7 keeps nothing at all.
    constexpr uint32_t S = 0, U = 1, T = 2;
    struct Case {
        const char* Text;
        uint32_t Class;
        int Radix;
        const char* Kept;
    } cases[] = {
        {"-5", S, 10, "-5"},   {"5-", S, 10, "5"},      {"--5", S, 10, "-5"},    {"12a3", S, 10, "123"},
        {"-ff", S, 16, "FF"},  {"1fg", U, 16, "1F"},    {"-5", U, 10, "5"},      {"abc", U, 10, ""},
        {"1e3", T, 10, "1E3"}, {"+1.5x", T, 16, "1.5"}, {"-2,5", T, 10, "-2,5"}, {"q!", S, 8, "Q!"},
        {"", 7, 10, ""},       {"12", 7, 10, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FilterValueText(c.Text, c.Class, c.Radix), c.Kept) << c.Text;

    // Decimal limits are the digit counts of the widest unsigned value at each width: 8 bits gives
    // 255, so 3 digits, and 16 bits gives 65535, so 5. Hexadecimal limits are width/4 up to 32
    // bits. Both 40 and 64 bits give 20 decimal digits and 16 hexadecimal digits, and radix 8
    // gives -1.
    const int widths[] = {8, 16, 24, 32, 40, 64};
    const int decimal[] = {3, 5, 8, 10, 20, 20};
    const int hex[] = {2, 4, 6, 8, 16, 16};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(ValueLengthLimit(widths[i], 10), decimal[i]);
        EXPECT_EQ(ValueLengthLimit(widths[i], 16), hex[i]);
    }
    EXPECT_EQ(ValueLengthLimit(8, 8), -1);
    // The text is cut to that limit: "123456" at 16 bits in decimal becomes 5 digits. In "-1289",
    // the minus sign is not counted, so it becomes "-128". Textual values are never cut.
    EXPECT_EQ(LimitValueText("123456", TValueClass::Unsigned, 16, 10), "12345");
    EXPECT_EQ(LimitValueText("1FF", TValueClass::Unsigned, 8, 16), "1F");
    EXPECT_EQ(LimitValueText("-1289", TValueClass::Signed, 8, 10), "-128");
    EXPECT_EQ(LimitValueText("-2147483648", TValueClass::Signed, 32, 10), "-2147483648");
    EXPECT_EQ(LimitValueText("1.23456E10", TValueClass::Textual, 32, 10), "1.23456E10");
}

TEST(ValueText, FitsSignedValuesToTheirWidth)
{
    // Signed values are sign-extended from their width: 0x85 is 133, and 133 - 256 gives -123.
    // Unsigned values, and anything at 64 bits, pass through unchanged.
    EXPECT_EQ(FitValueToWidth(0x85, TValueClass::Signed, 8), -123);
    EXPECT_EQ(FitValueToWidth(128, TValueClass::Signed, 40), 128);
    EXPECT_EQ(FitValueToWidth(-1 & 0x7F, TValueClass::Signed, 8), 127);
    EXPECT_EQ(FitValueToWidth(0xFFFE, TValueClass::Signed, 16), -2);
    EXPECT_EQ(FitValueToWidth(0xFFFE, TValueClass::Unsigned, 8), 0xFFFE);
    EXPECT_EQ(FitValueToWidth(-5, TValueClass::Signed, 64), -5);
}

namespace {
// Bytes is empty for every case that writes nothing.
struct EncodeCase {
    const char* Type;
    const char* Text;
    int Radix;
    EncodeResult Result;
    std::vector<uint8_t> Bytes;
};

// Encodes into a fresh COData and copies out its Size bytes. A size of 0 gives an empty vector, so
// refused cases compare against {}.
std::vector<uint8_t> Encoded(const EncodeCase& c, EncodeResult& result)
{
    COData data;
    result = EncodeWriteValue(c.Type, c.Text, c.Radix, data);
    return data.Size > 0 ? std::vector<uint8_t>(data.Data, data.Data + data.Size) : std::vector<uint8_t>{};
}
} // namespace

// Bytes come out little-endian. The 24-bit types take 4 bytes, and the 40- to 64-bit types take 8,
// with signed values sign-extended. Type names must match as written: "unsigned8" is Unsupported.
// INTEGER8 also takes the page's 64-bit hexadecimal text of -128.
TEST(WriteEncoding, EncodesEveryTypeName)
{
    using R = EncodeResult;
    const EncodeCase cases[] = {
        {"BOOLEAN", "1", 10, R::Encoded, {1}},
        {"BOOLEAN", "0", 16, R::Encoded, {0}},
        {"INTEGER8", "-1", 10, R::Encoded, {0xFF}},
        {"INTEGER8", "FF", 16, R::Encoded, {0xFF}},
        {"INTEGER8", "ffffffffffffff80", 16, R::Encoded, {0x80}},
        {"UNSIGNED8", "255", 10, R::Encoded, {0xFF}},
        {"INTEGER16", "-1", 10, R::Encoded, {0xFF, 0xFF}},
        {"INTEGER16", "-32768", 10, R::Encoded, {0x00, 0x80}},
        {"UNSIGNED16", "1234", 16, R::Encoded, {0x34, 0x12}},
        {"INTEGER24", "-2", 10, R::Encoded, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"INTEGER24", "FFFFFE", 16, R::Encoded, {0xFE, 0xFF, 0xFF, 0xFF}}, // sign-extended
        {"INTEGER32", "2147483647", 10, R::Encoded, {0xFF, 0xFF, 0xFF, 0x7F}},
        {"UNSIGNED24", "FFFFFF", 16, R::Encoded, {0xFF, 0xFF, 0xFF, 0x00}},
        {"UNSIGNED32", "4294967295", 10, R::Encoded, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"REAL32", "2.5", 10, R::Encoded, {0x00, 0x00, 0x20, 0x40}},
        {"REAL64", "2.5", 16, R::Encoded, {0, 0, 0, 0, 0, 0, 0x04, 0x40}},
        {"REAL64", "-1E3", 10, R::Encoded, {0, 0, 0, 0, 0, 0x40, 0x8F, 0xC0}},
        {"INTEGER40", "-1", 10, R::Encoded, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"INTEGER40", "FFFFFFFFFF", 16, R::Encoded, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"INTEGER48", "5", 10, R::Encoded, {5, 0, 0, 0, 0, 0, 0, 0}},
        {"INTEGER56", "-128", 10, R::Encoded, {0x80, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"INTEGER64", "-9223372036854775808", 10, R::Encoded, {0, 0, 0, 0, 0, 0, 0, 0x80}},
        {"UNSIGNED40", "1099511627775", 10, R::Encoded, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0}},
        {"UNSIGNED48", "1", 16, R::Encoded, {1, 0, 0, 0, 0, 0, 0, 0}},
        {"UNSIGNED56", "FFFFFFFFFFFFFF", 16, R::Encoded, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0}},
        {"UNSIGNED64", "18446744073709551615", 10, R::Encoded, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"VISEBLE STRING", "abc", 10, R::Unsupported, {}},
        {"OCTET STRING", "1", 10, R::Unsupported, {}},
        {"DOMAIN", "1", 10, R::Unsupported, {}},
        {"", "1", 10, R::Unsupported, {}},
        {"unsigned8", "1", 10, R::Unsupported, {}},
    };
    for (const EncodeCase& c : cases) {
        // Value-initialised before each call, so a stale result from an earlier case cannot pass
        // the check.
        EncodeResult result{};
        EXPECT_EQ(Encoded(c, result), c.Bytes) << c.Type << " " << c.Text;
        EXPECT_EQ(result, c.Result) << c.Type << " " << c.Text;
    }
}

// "0x" or "0X" before hexadecimal digits, as the short integer readings take
// it; refused where it would be read as digits or the number would wrap.
TEST(WriteEncoding, AHexPrefixBlanksAndAPlusSignAreTakenWhereHarmless)
{
    using R = EncodeResult;
    const EncodeCase cases[] = {
        {"BOOLEAN", "0x1", 16, R::Encoded, {1}},
        {"UNSIGNED8", "0xff", 16, R::Encoded, {0xFF}},
        {"INTEGER8", "0XFF", 16, R::Encoded, {0xFF}},
        {"UNSIGNED16", "0x1234", 16, R::Encoded, {0x34, 0x12}},
        {"INTEGER24", "0xFFFFFE", 16, R::Encoded, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"UNSIGNED32", "0xDEADbeef", 16, R::Encoded, {0xEF, 0xBE, 0xAD, 0xDE}},
        {"INTEGER8", "0x10", 10, R::Encoded, {0x10}},   // signed decimal reading: "0x" means hexadecimal
        {"INTEGER16", "-0x10", 10, R::Encoded, {0xF0, 0xFF}},
        {"INTEGER32", "0x7fffffff", 10, R::Encoded, {0xFF, 0xFF, 0xFF, 0x7F}},
        {"INTEGER8", "0x80", 10, R::OutOfRange, {}},     // 128 would wrap to -128
        {"UNSIGNED8", "0x100", 16, R::OutOfRange, {}},
        {"UNSIGNED8", "0x10", 10, R::NotANumber, {}},    // the unsigned decimal reading stops at the x
        {"BOOLEAN", "0x1", 10, R::NotANumber, {}},
        {"UNSIGNED8", "0x", 16, R::NotANumber, {}},
        {"UNSIGNED8", "0x0x1", 16, R::NotANumber, {}},
        {"UNSIGNED8", "-0x1", 16, R::NotANumber, {}},
        {"INTEGER64", "0x10", 16, R::NotANumber, {}},    // 40 to 64 bits: every character a digit
        {"UNSIGNED40", "0x10", 16, R::NotANumber, {}},
        {"INTEGER64", "0x10", 10, R::NotANumber, {}},
        // Blanks around the number and a plus sign are harmless as well.
        {"UNSIGNED8", " 12 ", 10, R::Encoded, {12}},
        {"INTEGER16", "+5", 10, R::Encoded, {5, 0}},
        {"UNSIGNED16", "\t+0x12", 16, R::Encoded, {0x12, 0}},
        {"REAL32", " +1.5", 10, R::Encoded, {0x00, 0x00, 0xC0, 0x3F}},
        {"UNSIGNED8", "1 2", 10, R::NotANumber, {}},
        {"INTEGER8", "+-5", 10, R::NotANumber, {}},
        {"REAL64", "+-5", 10, R::NotANumber, {}},
        {"REAL64", "+", 10, R::NotANumber, {}},
        {"UNSIGNED8", " ", 10, R::NotANumber, {}},
        // Line ends too, but no other control character: that was not typed
        // as part of a number.
        {"UNSIGNED8", "\r\n12\n", 10, R::Encoded, {12}},
        {"UNSIGNED8", "\v12", 10, R::NotANumber, {}},
        {"UNSIGNED8", "12\x01", 10, R::NotANumber, {}},
    };
    // The radix goes into the message as well, since the same text encodes differently under 10
    // and 16.
    for (const EncodeCase& c : cases) {
        EncodeResult result{};
        EXPECT_EQ(Encoded(c, result), c.Bytes) << c.Type << " " << c.Text << " radix " << c.Radix;
        EXPECT_EQ(result, c.Result) << c.Type << " " << c.Text << " radix " << c.Radix;
    }
}

// Range and syntax are checked before any byte is produced, so a refused value leaves the data
// empty. Hexadecimal takes no minus sign, radix 8 is refused, a comma is not a decimal point, and
// "ffffffffffff7fff" sign-extends to a value that does not fit in 8 bits.
TEST(WriteEncoding, NeverWritesACutWrappedOrHalfReadValue)
{
    using R = EncodeResult;
    const EncodeCase cases[] = {
        {"UNSIGNED8", "256", 10, R::OutOfRange, {}},
        {"UNSIGNED8", "1FF", 16, R::OutOfRange, {}},
        {"UNSIGNED16", "-1", 10, R::OutOfRange, {}},
        {"INTEGER8", "128", 10, R::OutOfRange, {}},
        {"INTEGER8", "-129", 10, R::OutOfRange, {}},
        {"INTEGER8", "1FF", 16, R::OutOfRange, {}},
        {"INTEGER8", "ffffffffffff7fff", 16, R::OutOfRange, {}},
        {"INTEGER16", "99999", 10, R::OutOfRange, {}},
        {"UNSIGNED32", "4294967296", 10, R::OutOfRange, {}},
        {"UNSIGNED64", "18446744073709551616", 10, R::OutOfRange, {}},
        {"UNSIGNED64", "99999999999999999999", 10, R::OutOfRange, {}},
        {"UNSIGNED64", "10000000000000000", 16, R::OutOfRange, {}},
        {"INTEGER64", "9223372036854775808", 10, R::OutOfRange, {}},
        {"UNSIGNED40", "10000000000", 16, R::OutOfRange, {}},
        {"BOOLEAN", "2", 10, R::OutOfRange, {}},
        {"REAL32", "1E39", 10, R::OutOfRange, {}},
        {"REAL64", "1E400", 10, R::OutOfRange, {}},
        {"UNSIGNED8", "", 10, R::NotANumber, {}},
        {"UNSIGNED8", "12x", 10, R::NotANumber, {}},
        {"INTEGER16", "-", 10, R::NotANumber, {}},
        {"INTEGER16", "-5", 16, R::NotANumber, {}},
        {"UNSIGNED16", "12", 8, R::NotANumber, {}},
        {"REAL32", "", 10, R::NotANumber, {}},
        {"REAL32", "2,5", 10, R::NotANumber, {}},
        {"REAL64", "1-2", 10, R::NotANumber, {}},
        {"REAL64", "E5", 10, R::NotANumber, {}},
        {"BOOLEAN", "", 10, R::NotANumber, {}},
        {"BOOLEAN", "1.", 10, R::NotANumber, {}},
    };
    for (const EncodeCase& c : cases) {
        EncodeResult result{};
        EXPECT_EQ(Encoded(c, result), c.Bytes) << c.Type << " " << c.Text;
        EXPECT_EQ(result, c.Result) << c.Type << " " << c.Text;
    }
    // The user-facing texts are checked verbatim.
    EXPECT_STREQ(EncodeResultMessage(R::OutOfRange), "Value out of range.");
    EXPECT_STREQ(EncodeResultMessage(R::Unsupported), "Edit value metod don't support this data type.");
}

// A radix button's text in the other radix, and whether it writes what the
// text it replaces writes: the editor's return to the page's radix takes it
// only then.
TEST(WriteEncoding, ARadixSwitchKeepsTheNumberOnlyWhereTheEntryHoldsIt)
{
    // Examples from the cases: 1111 is 0x457. 70000 is 0x11170, cut to 16 bits as "1170", which
    // writes a different number, so it is not alike. -40000 wraps to 25536, which is 0x63c0. Empty
    // text switches to "0", but it never writes, so it is not alike either.
    const struct {
        const char* Type;
        const char* Text;
        int From;
        const char* Switched;
        bool Alike;
    } cases[] = {
        {"UNSIGNED16", "1111", 10, "457", true},
        {"UNSIGNED16", "45F", 16, "1119", true},
        {"UNSIGNED16", "70000", 10, "1170", false},  // cut to the width
        {"UNSIGNED16", "", 10, "0", false},
        {"UNSIGNED16", "", 16, "0", false},
        {"UNSIGNED8", "FF", 16, "255", true},
        {"INTEGER16", "FED4", 16, "-300", true},
        {"INTEGER16", "fffffffffffffed4", 16, "-300", true},  // the page's text of -300
        {"INTEGER16", "-40000", 10, "63c0", false},
        {"INTEGER16", "-", 10, "0", false},
        {"INTEGER32", "-300", 10, "fffffed4", true},
        {"UNSIGNED64", "18446744073709551615", 10, "ffffffffffffffff", true},
        {"REAL32", "2.5", 10, "2.5", true},
        {"REAL32", "1E", 10, "1E", false},
        {"VISEBLE STRING", "12", 10, "12", false},
    };
    for (const auto& c : cases) {
        // Always the other radix: 10 becomes 16 and 16 becomes 10.
        const int to = c.From == 10 ? 16 : 10;
        uint8_t width = 0;
        // The width stays 0 for a type name without one, such as VISEBLE STRING.
        BitWidthOfType(c.Type, width);
        const std::string switched = RadixSwitchedText(c.Text, ClassOfType(c.Type), width, to);
        EXPECT_EQ(switched, c.Switched) << c.Type << " " << c.Text;
        EXPECT_EQ(EncodesAlike(c.Type, c.Text, c.From, switched, to), c.Alike) << c.Type << " " << c.Text;
    }
}
