/*
 * Feeds EDS text through SplitLines into ParseEdsLines, or files into ParseEdsFile, then checks
 * the Dictionary entries and the EdsReadResult. Each header that names an object creates an entry
 * keyed by index and subindex, or reuses an existing one; the key lines that follow set its class,
 * access and mapping bits, its value and its limits. After reading, typed entries that lack a
 * value or a limit get one of full width. Several tests reuse one Dictionary to show that a new
 * reading replaces the earlier entries and resets Usable.
 */
#include "od/EdsReader.h"

#include "util/TextLines.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

// Reads the text as if it came from a file named test.eds; that name appears in the summary lines.
EdsReadResult Parse(const std::string& text, Dictionary& d)
{
    return ParseEdsLines(SplitLines(text), "test.eds", d);
}

// Turns Find's failure into a null pointer so callers can assert on it. Like Count, it moves the
// dictionary's shared cursor.
TCOObject* Get(Dictionary& d, uint16_t index, uint8_t subIndex)
{
    TCOObject* e = nullptr;
    return d.Find(index, subIndex, e) ? e : nullptr;
}

// Copies a value's bytes into a vector for comparison; an empty value gives an empty vector
// without reading Data.
std::vector<uint8_t> Bytes(const COData& d)
{
    return d.Size == 0 ? std::vector<uint8_t>{} : std::vector<uint8_t>(d.Data, d.Data + d.Size);
}

// Counts entries with the First/Next walk.
int Count(Dictionary& d)
{
    int n = 0;
    TCOObject* e = nullptr;
    for (bool more = d.First(e); more; more = d.Next(e))
        ++n;
    return n;
}

}  // namespace

// A header names an object only when it is bracketed hex at the start of the line. It may be
// followed by "sub" in any case and a hex subindex, with blanks allowed after the digits. A blank
// before "sub" or before the bracket makes it a plain section, whose keys create nothing.
TEST(EdsReader, HeaderForms)
{
    struct Case {
        const char* header;
        bool isObject;
        uint16_t index;
        uint8_t subIndex;
    };
    const Case cases[] = {
        {"[1018]", true, 0x1018, 0},
        {"[1018sub2]", true, 0x1018, 2},
        {"[1018SUB2]", true, 0x1018, 2},
        {"[1018Sub 3 ]", true, 0x1018, 3},
        {"[1A00sub10]", true, 0x1A00, 0x10},
        {"[1a00sub1f]", true, 0x1A00, 0x1F},
        {"[2F00sub123]", true, 0x2F00, 0x12},  // at most two digits
        {"[FileInfo]", false, 0, 0},
        {"[DeviceInfo]", false, 0, 0},
        {"[Comments]", false, 0, 0},
        {"[MandatoryObjects]", false, 0, 0},
        {"[1018 sub2]", false, 0, 0},
        {" [1018]", false, 0, 0},
        {"[XYZW]", false, 0, 0},  // a header without a number names no object
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        Dictionary d;
        // Every header gets the same type and value, so each recognised object must read back as
        // 7.
        const EdsReadResult r = Parse(std::string(c.header) + "\nDataType=0x0005\nDefaultValue=7\n", d);
        ASSERT_TRUE(r.Ok) << r.Message;
        EXPECT_EQ(r.ObjectCount, c.isObject ? 1 : 0);
        EXPECT_EQ(Count(d), c.isObject ? 1 : 0);
        if (c.isObject) {
            TCOObject* e = Get(d, c.index, c.subIndex);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->Value.GetU8(), 7);
        }
    }
}

// [1018] and [1018sub0] name the same key pair, and [1018sub1] and [1018SUB1] name another. The
// four sections therefore give two entries, and a repeated section adds its keys to the existing
// entry.
TEST(EdsReader, RepeatedSectionsMergeIntoOneEntry)
{
    Dictionary d;
    const EdsReadResult r = Parse("[1018]\n"
                                  "ParameterName=Identity\n"
                                  "ObjectType=0x9\n"
                                  "SubNumber=5\n"
                                  "[1018sub0]\n"
                                  "ParameterName=Highest sub-index\n"
                                  "DataType=0x0005\n"
                                  "AccessType=ro\n"
                                  "DefaultValue=4\n"
                                  "[1018sub1]\n"
                                  "DataType=0x0007\n"
                                  "[1018SUB1]\n"
                                  "DefaultValue=0x1A2B\n",
                                  d);
    ASSERT_TRUE(r.Ok) << r.Message;
    EXPECT_EQ(r.ObjectCount, 2);
    EXPECT_EQ(Count(d), 2);
    TCOObject* e = Get(d, 0x1018, 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Attributes, 0x0022);
    EXPECT_EQ(e->DataSize, 1u);
    EXPECT_EQ(Bytes(e->Value), std::vector<uint8_t>{4});
    TCOObject* s1 = Get(d, 0x1018, 1);
    ASSERT_NE(s1, nullptr);
    EXPECT_EQ(s1->Value.GetU32(), 0x1A2Bu);
    EXPECT_EQ(d.Head, e);  // list order is the order of first appearance
    EXPECT_TRUE(d.Usable);
}

// The encoding cases show these rules. Decimal values wrap to the width, so 300 becomes 44 (300 −
// 256). Hex values keep their leading digits, two per byte, so 0x1234 becomes 0x12 and 0x123456789
// becomes 0x12345678. An upper-case 0X in a value reads as decimal and stops at the X, giving 0.
// An upper-case prefix in DataType still works.
TEST(EdsReader, ValueClassesAndEncodings)
{
    struct Case {
        const char* name;
        const char* dataType;
        const char* defaultValue;
        uint16_t classBit;
        uint32_t dataSize;
        std::vector<uint8_t> bytes;
    };
    // Value storage has the class width while DataSize has the type width: INTEGER24 -1 stores
    // four 0xFF bytes with DataSize 3. Decimal codes such as 7 and 21 work as DataType. Unknown
    // codes and text codes fall back to the U8 class with size 1. OCTET_STRING trims the outer
    // blanks, so "  a b  " keeps three bytes.
    const std::vector<Case> cases = {
        {"BOOLEAN", "0x0001", "1", Attr::U8, 1, {1}},
        {"INTEGER8 negative", "0x0002", "-1", Attr::I8, 1, {0xFF}},
        {"INTEGER16 negative", "0x0003", "-2", Attr::I16, 2, {0xFE, 0xFF}},
        {"INTEGER32 hex", "0x0004", "0x80000000", Attr::I32, 4, {0, 0, 0, 0x80}},
        {"UNSIGNED8 decimal wraps", "0x0005", "300", Attr::U8, 1, {44}},
        {"UNSIGNED8 hex beyond width", "0x0005", "0x1234", Attr::U8, 1, {0x12}},
        {"UNSIGNED8 0x1FF", "0x0005", "0x1FF", Attr::U8, 1, {0x1F}},
        {"UNSIGNED8 upper-case prefix is decimal", "0x0005", "0X10", Attr::U8, 1, {0}},
        {"UNSIGNED16", "0x0006", "1000", Attr::U16, 2, {0xE8, 0x03}},
        {"UNSIGNED16 hex beyond width", "0x0006", "0x123456", Attr::U16, 2, {0x34, 0x12}},
        {"UNSIGNED32 decimal text", "7", "305419896", Attr::U32, 4, {0x78, 0x56, 0x34, 0x12}},
        {"UNSIGNED32 beyond the signed range", "0x0007", "4294967295", Attr::U32, 4, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"UNSIGNED32 hex beyond width", "0x0007", "0x123456789", Attr::U32, 4, {0x78, 0x56, 0x34, 0x12}},
        {"UNSIGNED32 decimal stops at a letter", "0X0007", "12abc", Attr::U32, 4, {12, 0, 0, 0}},
        {"REAL32", "0x0008", "1.5", Attr::F32, 4, {0x00, 0x00, 0xC0, 0x3F}},
        {"REAL32 exponent", "0x0008", "-2.5e1", Attr::F32, 4, {0x00, 0x00, 0xC8, 0xC1}},
        {"INTEGER24", "0x0010", "-1", Attr::I32, 3, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"REAL64", "0x0011", "1.5", Attr::F64, 8, {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}},
        {"INTEGER40", "0x0012", "-2", Attr::I64, 5, {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"INTEGER48 long hex keeps the last 16 digits", "0x0013", "0x123456789ABCDEF01", Attr::I64, 6,
         {0x01, 0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23}},
        {"INTEGER56", "0x0014", "1", Attr::I64, 7, {1, 0, 0, 0, 0, 0, 0, 0}},
        {"INTEGER64", "21", "-2", Attr::I64, 8, {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"INTEGER64 minimum", "0x0015", "-9223372036854775808", Attr::I64, 8, {0, 0, 0, 0, 0, 0, 0, 0x80}},
        {"UNSIGNED24", "0x0016", "0x123456", Attr::U32, 3, {0x56, 0x34, 0x12, 0}},
        {"UNSIGNED40", "0x0018", "0xff", Attr::U64, 5, {0xFF, 0, 0, 0, 0, 0, 0, 0}},
        {"UNSIGNED48", "0x0019", "  +42", Attr::U64, 6, {42, 0, 0, 0, 0, 0, 0, 0}},
        {"UNSIGNED56", "0x001A", "256", Attr::U64, 7, {0, 1, 0, 0, 0, 0, 0, 0}},
        {"UNSIGNED64 maximum", "0x001B", "18446744073709551615", Attr::U64, 8,
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"VISIBLE_STRING", "0x0009", "abc", Attr::Text, 3, {'a', 'b', 'c'}},
        {"OCTET_STRING keeps inner blanks", "0x000A", "  a b  ", Attr::Text, 3, {'a', ' ', 'b'}},
        {"DOMAIN takes the default class", "0x000F", "5", Attr::U8, 1, {5}},
        {"unknown code", "0x0040", "5", Attr::U8, 1, {5}},
        {"code that is no number", "UNSIGNED32", "5", Attr::U8, 1, {5}},
        {"number-less integer value gets the completion zero", "0x0006", "$NODEID+5", Attr::U16, 2, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dictionary d;
        const EdsReadResult r = Parse(std::string("[2000]\nDataType=") + c.dataType +
                                          "\nDefaultValue=" + c.defaultValue + "\n",
                                      d);
        ASSERT_TRUE(r.Ok) << r.Message;
        TCOObject* e = Get(d, 0x2000, 0);
        ASSERT_NE(e, nullptr);
        // Attributes hold only the class bit because these sections have no access, mapping or
        // limit keys.
        EXPECT_EQ(e->Attributes, c.classBit);
        EXPECT_EQ(e->DataSize, c.dataSize);
        EXPECT_EQ(Bytes(e->Value), c.bytes);
    }
}

// The file's numbers must not follow the user's locale (a decimal comma).
TEST(EdsReader, FloatsIgnoreTheLocale)
{
    // Tries common comma-decimal locales in turn and keeps the first one setlocale accepts; it is
    // possible that none is installed.
    const char* chosen = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"})
        if ((chosen = std::setlocale(LC_ALL, name)) != nullptr)
            break;
    Dictionary d;
    const EdsReadResult r = Parse("[2000]\nDataType=0x0008\nDefaultValue=2.25\n"
                                  "[2001]\nDataType=0x0011\nDefaultValue=0.125\n",
                                  d);
    // Set back before any assertion, so a failing ASSERT cannot leave later tests running in a
    // comma locale.
    std::setlocale(LC_ALL, "C");
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(Get(d, 0x2000, 0)->Value.GetF32(), 2.25f);
    EXPECT_EQ(Get(d, 0x2001, 0)->Value.GetF64(), 0.125);
    if (chosen == nullptr)
        GTEST_LOG_(INFO) << "no comma locale installed; read under the C locale only";
}

TEST(EdsReader, AccessTypesAndMapping)
{
    struct Case {
        const char* access;
        const char* mapping;
        uint16_t bits;
    };
    // Access text is matched regardless of case. ro and const give ReadOnly, and rw, rwr and RWW
    // give ReadWrite, but readwrite gives nothing. The values 1 and 9 set Mappable, while 0, TRUE
    // and an empty value do not.
    const Case cases[] = {
        {"ro", "0", Attr::ReadOnly},
        {"const", "0", Attr::ReadOnly},
        {"CONST", "0", Attr::ReadOnly},
        {"rw", "1", Attr::ReadWrite | Attr::Mappable},
        {"rwr", "1", Attr::ReadWrite | Attr::Mappable},
        {"RWW", "TRUE", Attr::ReadWrite},
        {"wo", "9", Attr::WriteOnly | Attr::Mappable},
        {"readwrite", "0", 0},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.access);
        Dictionary d;
        ASSERT_TRUE(Parse(std::string("[6040]\nAccessType=") + c.access + "\nPDOMapping=" + c.mapping +
                              "\nDataType=0x0006\n",
                          d)
                        .Ok);
        // DataType comes after the access and mapping lines in each section, so these bits do not
        // depend on the type having been read first.
        EXPECT_EQ(Get(d, 0x6040, 0)->Attributes, c.bits | Attr::U16);
    }
}

TEST(EdsReader, DataTypeLinesOfOneEntryCombine)
{
    Dictionary d;
    ASSERT_TRUE(Parse("[2000]\nDataType=0x0006\n[2000sub0]\nDataType=0x000F\n"    // unknown after known: kept
                      "[2001]\nDataType=0x0006\nDataType=0x0007\nDefaultValue=0x1234\n",  // two classes
                      d)
                    .Ok);
    TCOObject* a = Get(d, 0x2000, 0);
    EXPECT_EQ(a->Attributes, Attr::U16);
    EXPECT_EQ(a->DataSize, 2u);
    // A second known code ORs in its class and sets DataSize to 4. The value was already encoded
    // two bytes wide under the first class, so 0x1234 stays {0x34, 0x12}.
    TCOObject* b = Get(d, 0x2001, 0);
    EXPECT_EQ(b->Attributes, Attr::U16 | Attr::U32);
    EXPECT_EQ(b->DataSize, 4u);
    EXPECT_EQ(Bytes(b->Value), (std::vector<uint8_t>{0x34, 0x12}));  // encoded by the first class
}

// After reading, an entry without a value gets one: a text becomes eight blanks with DataSize 8,
// and a number becomes zeros of its class width. An entry with only one limit gets the other
// filled the same way. An entry with no limit lines keeps both limits empty.
TEST(EdsReader, TextCompletionAndLimits)
{
    Dictionary d;
    ASSERT_TRUE(Parse("[1008]\nDataType=0x0009\nAccessType=const\n"
                      "[2100]\nDataType=0x0006\nLowLimit=1\nHighLimit=100\n"
                      "[2101]\nDataType=0x0006\nLowLimit=1\n"
                      "[2102]\nDataType=0x0008\nHighLimit=2.5\n"
                      "[2103]\nDataType=0x0009\nDefaultValue=xy\nLowLimit=a\n"
                      "[2104]\nDataType=0x001B\nLowLimit=0x10\n"
                      "[2105]\nDataType=0x0011\n",
                      d)
                    .Ok);
    TCOObject* name = Get(d, 0x1008, 0);
    EXPECT_EQ(name->DataSize, 8u);
    EXPECT_EQ(Bytes(name->Value), std::vector<uint8_t>(8, ' '));
    EXPECT_EQ(name->LowLimit.Size, 0);  // no limits, none filled

    TCOObject* both = Get(d, 0x2100, 0);
    EXPECT_EQ(both->Attributes, Attr::U16 | Attr::Limits);
    EXPECT_EQ(Bytes(both->LowLimit), (std::vector<uint8_t>{1, 0}));
    EXPECT_EQ(Bytes(both->HighLimit), (std::vector<uint8_t>{100, 0}));
    // No DefaultValue was given; the value is filled only because the type is known.
    EXPECT_EQ(Bytes(both->Value), (std::vector<uint8_t>{0, 0}));

    TCOObject* low = Get(d, 0x2101, 0);
    EXPECT_EQ(Bytes(low->HighLimit), (std::vector<uint8_t>{0, 0}));

    TCOObject* real = Get(d, 0x2102, 0);
    // The missing low limit becomes four zero bytes, the width of REAL32.
    EXPECT_EQ(real->LowLimit.Size, 4);
    EXPECT_EQ(real->LowLimit.GetF32(), 0.0f);
    EXPECT_EQ(real->HighLimit.GetF32(), 2.5f);

    TCOObject* text = Get(d, 0x2103, 0);
    EXPECT_EQ(text->DataSize, 2u);  // a text limit leaves the size alone
    EXPECT_EQ(Bytes(text->LowLimit), std::vector<uint8_t>{'a'});
    EXPECT_EQ(Bytes(text->HighLimit), std::vector<uint8_t>(8, ' '));

    TCOObject* u64 = Get(d, 0x2104, 0);
    EXPECT_EQ(u64->LowLimit.GetU64(), 0x10u);
    EXPECT_EQ(u64->HighLimit.Size, 8);
    EXPECT_EQ(u64->Value.Size, 8);

    TCOObject* f64 = Get(d, 0x2105, 0);
    EXPECT_EQ(f64->Value.Size, 8);
    EXPECT_EQ(f64->Value.GetF64(), 0.0);
}

// A NUL byte in a text value must not make the size disagree with the bytes.
TEST(EdsReader, TextSizeMatchesItsBytes)
{
    Dictionary d;
    // The length argument 16 keeps the NUL inside the line; a constructor from a plain char
    // pointer would stop at it.
    const std::vector<std::string> lines = {"[2000]", "DataType=0x0009", std::string("DefaultValue=a\0b", 16)};
    ASSERT_TRUE(ParseEdsLines(lines, "nul.eds", d).Ok);
    TCOObject* e = Get(d, 0x2000, 0);
    EXPECT_EQ(e->DataSize, 3u);
    EXPECT_EQ(Bytes(e->Value), (std::vector<uint8_t>{'a', 0, 'b'}));
}

// A key counts wherever it stands in a line, even after a semicolon, and takes what follows the
// equals sign. One line that names both limits sets both of them.
TEST(EdsReader, KeysAreFoundAnywhereInALine)
{
    Dictionary d;
    ASSERT_TRUE(Parse("[2000]\nDataType=0x0006\nLowLimit HighLimit=7\n"
                      ";DefaultValue=9 in a comment still counts\n",
                      d)
                    .Ok);
    TCOObject* e = Get(d, 0x2000, 0);
    EXPECT_EQ(e->LowLimit.GetU16(), 7);
    EXPECT_EQ(e->HighLimit.GetU16(), 7);
    EXPECT_EQ(e->Value.GetU16(), 9);
}

// Lines built from keys, parts of keys and the letters the keys are made of,
// each read twice into a typed entry: with the value 5 (which shows
// DataType, PDOMapping, DefaultValue and both limits) and with "ro" (which
// shows AccessType). What is found must be what a plain search of the line
// finds.
TEST(EdsReader, EveryKeyInALineIsFoundWhereverItStands)
{
    // Cut-off keys and single letters mean a full key can form across a piece boundary: "DataTyp"
    // followed by "e" gives DataType, which the plain search in has also finds.
    const char* pieces[] = {"AccessType", "DataType", "PDOMapping", "DefaultValue", "LowLimit", "HighLimit",
                            "AccessTyp",  "DataTyp",  "PDOMappin",  "DefaultValu",  "LowLimi",  "HighLimi",
                            "Acc",        "Da",       "PDO",        "Def",          "Low",      "High",
                            "a",          "e",        "i",          "t",            "y",        "V",
                            "D",          "L",        "H",          "P",            " ",        "0x1"};
    // A fixed seed makes the 3000 lines the same on every run, so a failure can be reproduced from
    // its traced line.
    std::mt19937 random(24);
    for (int n = 0; n < 3000; ++n) {
        std::string line;
        const int count = 1 + static_cast<int>(random() % 6);
        for (int k = 0; k < count; ++k)
            line += pieces[random() % std::size(pieces)];
        SCOPED_TRACE(line);
        const auto has = [&](const char* key) { return line.find(key) != std::string::npos; };

        Dictionary d;
        // The fixed DataType line gives the entry a type first, so a DefaultValue or limit found
        // in the random line cannot fail the reading for lack of one.
        ASSERT_TRUE(Parse("[2000]\nDataType=0x0007\n" + line + "=5\n", d).Ok);
        TCOObject* e = Get(d, 0x2000, 0);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ((e->Attributes & Attr::U8) != 0, has("DataType"));  // code 5 adds its class
        EXPECT_EQ((e->Attributes & Attr::Mappable) != 0, has("PDOMapping"));
        // Without a DefaultValue key, the completion leaves zero.
        EXPECT_EQ(e->Value.GetU32(), has("DefaultValue") ? 5u : 0u);
        EXPECT_EQ((e->Attributes & Attr::Limits) != 0, has("LowLimit") || has("HighLimit"));
        EXPECT_EQ(e->LowLimit.GetU32(), has("LowLimit") ? 5u : 0u);
        EXPECT_EQ(e->HighLimit.GetU32(), has("HighLimit") ? 5u : 0u);

        // The same dictionary is read again; the new reading replaces the old entries, so the
        // access check sees only this line.
        ASSERT_TRUE(Parse("[2000]\nDataType=0x0007\n" + line + "=ro\n", d).Ok);
        e = Get(d, 0x2000, 0);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ((e->Attributes & Attr::ReadOnly) != 0, has("AccessType"));
    }
}

// A file shaped like the ones drives ship: records ([XXXX] with ObjectType
// and SubNumber, then their sub-entries), plain variables, limits on some,
// and, after thousands of entries, sections that return to entries read long
// before. Every entry is checked.
TEST(EdsReader, RecordsWithSubEntriesAsDrivesShipThem)
{
    // Objects with object % 3 == 1 are records, which makes 500 records of four sub-entries plus
    // 1000 plain variables, 3000 entries in all.
    constexpr int objects = 1500, subs = 4;
    auto isRecord = [](int object) { return object % 3 == 1; };
    std::string text = "[FileInfo]\nFileName=shaped.eds\n\n[DeviceInfo]\nVendorName=Maker\nProductName=Drive\n\n"
                       "[OptionalObjects]\nSupportedObjects=1\n1=0x2000\n\n";
    auto entry = [&](const std::string& header, int object, int sub) {
        // Alternates the two widths, so neighbouring entries differ in class and size.
        const int code = (object + sub) % 2 == 0 ? 7 : 6;  // UNSIGNED32 or UNSIGNED16
        text += header + "\nParameterName=Object " + std::to_string(object) + " sub " + std::to_string(sub) +
                "\nObjectType=0x7\nDataType=0x000" + std::to_string(code) + "\nAccessType=" + (sub % 2 ? "ro" : "rw") +
                "\nDefaultValue=" + std::to_string(object * 10 + sub) + "\n";
        // Entries whose object plus sub is a multiple of five get both limits; 0x100 also
        // exercises hex limits.
        if ((object + sub) % 5 == 0)
            text += "LowLimit=1\nHighLimit=0x100\n";
        // Mapping follows the object's parity; object 0 gets it later from the [2000] section at
        // the end.
        text += "PDOMapping=" + std::to_string(object % 2) + "\n\n";
    };
    char line[96];
    for (int object = 0; object < objects; ++object) {
        const int index = 0x2000 + object;
        if (isRecord(object)) {
            std::snprintf(line, sizeof line, "[%04X]\nParameterName=Record %d\nObjectType=0x9\nSubNumber=%d\n\n",
                          index, object, subs);
            text += line;
            for (int sub = 0; sub < subs; ++sub) {
                char header[16];
                // Odd subs use "sub" and even ones "SUB", so both spellings appear; the subindex
                // is printed in hex.
                std::snprintf(header, sizeof header, sub % 2 ? "[%04Xsub%X]" : "[%04XSUB%X]", index, sub);
                entry(header, object, sub);
            }
        } else {
            char header[16];
            std::snprintf(header, sizeof header, "[%04X]", index);
            entry(header, object, 0);
        }
    }
    // Returns to early entries: the keys land on them, no entry is added.
    text += "[2001sub1]\nHighLimit=77\n\n[2000]\nPDOMapping=1\n";

    int expected = 0;
    for (int object = 0; object < objects; ++object)
        expected += isRecord(object) ? subs : 1;
    Dictionary d;
    const EdsReadResult r = Parse(text, d);
    ASSERT_TRUE(r.Ok) << r.Message;
    EXPECT_EQ(r.ObjectCount, expected);
    EXPECT_EQ(Count(d), expected);

    // Walks the raw links from Head alongside Find, to check both the file order and that no entry
    // was added twice.
    TCOObject* walked = d.Head;
    for (int object = 0; object < objects; ++object) {
        for (int sub = 0; sub < (isRecord(object) ? subs : 1); ++sub, walked = walked->NextObject) {
            SCOPED_TRACE(std::to_string(object) + " sub " + std::to_string(sub));
            ASSERT_NE(walked, nullptr);
            TCOObject* e = Get(d, static_cast<uint16_t>(0x2000 + object), static_cast<uint8_t>(sub));
            ASSERT_EQ(e, walked);  // one entry each, in file order
            const bool wide = (object + sub) % 2 == 0;
            const bool limited = (object + sub) % 5 == 0;
            const bool revisited = object == 1 && sub == 1;  // HighLimit=77 came later
            // Mappable comes from odd objects plus object 0, and Limits from the multiples of five
            // plus the late HighLimit on object 1 sub 1.
            uint16_t attributes = (wide ? Attr::U32 : Attr::U16) | (sub % 2 ? Attr::ReadOnly : Attr::ReadWrite) |
                                  (object % 2 || object == 0 ? Attr::Mappable : 0) |
                                  (limited || revisited ? Attr::Limits : 0);
            EXPECT_EQ(e->Attributes, attributes);
            EXPECT_EQ(e->DataSize, wide ? 4u : 2u);
            const uint32_t value = static_cast<uint32_t>(object * 10 + sub);
            EXPECT_EQ(e->Value.GetU32(), value);
            EXPECT_EQ(e->Value.Size, wide ? 4 : 2);
            EXPECT_EQ(e->LowLimit.GetU32(), limited ? 1u : 0u);
            EXPECT_EQ(e->HighLimit.GetU32(), revisited ? 77u : limited ? 0x100u : 0u);
            // Worked example: for object 1 sub 1, the sum 2 is even, so the entry is wide and its
            // late HighLimit takes 4 bytes.
            EXPECT_EQ(e->HighLimit.Size, limited || revisited ? (wide ? 4 : 2) : 0);
        }
    }
    // Null here shows the list holds nothing beyond the 3000 expected entries.
    EXPECT_EQ(walked, nullptr);
}

// Keys in a [Comments] section are skipped. A header on the last line, with nothing after it,
// still creates an entry with no class, size or value.
TEST(EdsReader, SectionsWithoutKeysAndFilesWithoutObjects)
{
    Dictionary d;
    EdsReadResult r = Parse("[1000]\nDataType=0x0007\n[Comments]\nDefaultValue=not an object\n[6041]", d);
    ASSERT_TRUE(r.Ok) << r.Message;
    EXPECT_EQ(r.ObjectCount, 2);
    TCOObject* last = Get(d, 0x6041, 0);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->Attributes, 0);
    EXPECT_EQ(last->DataSize, 0u);
    EXPECT_EQ(last->Value.Size, 0);
    EXPECT_EQ(d.Tail, last);

    // The same dictionary is reused: a reading that finds no objects still succeeds, and the
    // earlier entries are gone.
    r = Parse("[FileInfo]\nFileName=x.eds\n[DeviceInfo]\nVendorName=Nobody\n", d);
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.ObjectCount, 0);
    EXPECT_EQ(d.Head, nullptr);  // the earlier reading's entries are gone
    EXPECT_EQ(r.FileInfo.back(), "Object count: 0");
}

TEST(EdsReader, ValueBeforeTypeStopsWithItsLineNumber)
{
    Dictionary d;
    const EdsReadResult r = Parse("[FileInfo]\n"         // 1
                                  "[1000]\n"             // 2
                                  "DataType=0x0007\n"    // 3
                                  "DefaultValue=5\n"     // 4
                                  "[1001]\n"             // 5
                                  "AccessType=ro\n"      // 6
                                  "[1000]\n"             // 7
                                  "AccessType=ro\n"      // 8
                                  "[1002]\n"             // 9
                                  "ParameterName=Late\n" // 10
                                  "DefaultValue=3\n"     // 11
                                  "DataType=0x0005\n"    // 12
                                  "[1003]\n"             // 13
                                  "DataType=0x0005\n",   // 14
                                  d);
    // Loaded is true because the text was read. Ok is false because entry 1002 got its
    // DefaultValue before its DataType.
    EXPECT_TRUE(r.Loaded);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.ErrorLine, 11);
    EXPECT_EQ(r.Message, "Error in line: 11 - type value is not exist.");
    EXPECT_FALSE(d.Usable);
    EXPECT_EQ(Count(d), 2);  // 1000 and 1001 stay, 1002 is dropped, 1003 never read
    TCOObject* updated = Get(d, 0x1000, 0);
    ASSERT_NE(updated, nullptr);
    // The second [1000] section updated the existing entry before the failure, and that change is
    // kept.
    EXPECT_EQ(updated->Attributes, Attr::U32 | Attr::ReadOnly);
    EXPECT_EQ(updated->Value.GetU32(), 5u);
    EXPECT_EQ(Get(d, 0x1001, 0)->Value.Size, 0);  // no completion pass
    EXPECT_EQ(Get(d, 0x1002, 0), nullptr);
    EXPECT_EQ(r.FileInfo.back(), "Lines: 14");  // no object count line
    EXPECT_EQ(r.ObjectCount, 2);

    // A limit without a type fails the same way and marks the entry it updated.
    Dictionary e;
    const EdsReadResult limit = Parse("[2000]\nAccessType=rw\n[2000sub0]\nHighLimit=4\n", e);
    EXPECT_FALSE(limit.Ok);
    // ErrorLine counts text lines from 1, so 4 is the HighLimit line.
    EXPECT_EQ(limit.ErrorLine, 4);
    EXPECT_EQ(Get(e, 0x2000, 0)->Attributes, Attr::ReadWrite | Attr::Limits);

    // A good reading afterwards makes the dictionary usable again.
    ASSERT_TRUE(Parse("[1000]\nDataType=7\n", d).Ok);
    EXPECT_TRUE(d.Usable);
}

// The summary gives the file name without its folder, then the line count, then every ProductName
// and VendorName value in file order with outer blanks trimmed, and last the object count. Keys
// are found anywhere in a line, so the Description value that contains ProductName is listed too.
TEST(EdsReader, SummaryLines)
{
    Dictionary d;
    EdsReadResult r = ParseEdsLines(SplitLines("[FileInfo]\n"
                                               "Description=ProductName is here too\n"
                                               "[DeviceInfo]\n"
                                               "ProductName= BD4-24 Servo Drive \n"
                                               "VendorName=Brivel Drives\n"
                                               "ProductName=Late\n"
                                               "[1000]\nDataType=0x0007\n"),
                                    "/some/folder/drive.eds", d);
    ASSERT_TRUE(r.Ok);
    const std::vector<std::string> expected = {
        "File name: drive.eds",
        "Lines: 8",
        "Product Name: ProductName is here too",
        "Product Name: BD4-24 Servo Drive",
        "Vendor Name: Brivel Drives",
        "Object count: 1",
    };
    EXPECT_EQ(r.FileInfo, expected);

    // VendorName lines are listed even when they stand outside any section or inside an object
    // section.
    r = Parse("VendorName=A\n[1000]\nDataType=7\nVendorName=B\n", d);
    const std::vector<std::string> onlyVendor = {"File name: test.eds", "Lines: 4", "Vendor Name: A",
                                                 "Vendor Name: B", "Object count: 1"};
    EXPECT_EQ(r.FileInfo, onlyVendor);
}

// A path that does not exist and a path that is a folder both fail before any reading. Loaded
// stays false, and the earlier entry and Usable are left as they were.
TEST(EdsReader, MissingFileChangesNothing)
{
    Dictionary d;
    ASSERT_TRUE(Parse("[1000]\nDataType=0x0007\n", d).Ok);
    for (const std::string& path : {std::string("/nonexistent/folder/none.eds"), std::string(TESSALINE_SOURCE_DIR)}) {
        SCOPED_TRACE(path);
        const EdsReadResult r = ParseEdsFile(path, d);
        EXPECT_FALSE(r.Loaded);
        EXPECT_FALSE(r.Ok);
        EXPECT_EQ(r.Message, "Can not found EDS-file. Try again.");
        EXPECT_TRUE(r.FileInfo.empty());
        EXPECT_EQ(Count(d), 1);
        EXPECT_TRUE(d.Usable);
    }
}

TEST(EdsReader, ReadsAFixtureFile)
{
    Dictionary d;
    const EdsReadResult r = ParseEdsFile(TESSALINE_SOURCE_DIR "/tests/od/fixtures/Small.eds", d);
    ASSERT_TRUE(r.Ok) << r.Message;
    ASSERT_GE(r.FileInfo.size(), 5u);
    EXPECT_EQ(r.FileInfo[0], "File name: Small.eds");
    EXPECT_EQ(r.FileInfo[2], "Product Name: Fixture Drive");
    EXPECT_EQ(r.FileInfo[3], "Vendor Name: Fixture Vendor");
    EXPECT_EQ(r.FileInfo.back(), "Object count: 4");
    EXPECT_EQ(Get(d, 0x1000, 0)->Value.GetU32(), 0x00020192u);
    TCOObject* name = Get(d, 0x1008, 0);
    // Built with an explicit length because the value is a run of counted bytes, not a C string.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name->Value.Data), name->Value.Size), "Fixture");
    TCOObject* sub = Get(d, 0x1018, 1);
    EXPECT_EQ(sub->Attributes, Attr::U32 | Attr::ReadOnly);
    TCOObject* limited = Get(d, 0x6081, 0);
    EXPECT_EQ(limited->Attributes, Attr::U32 | Attr::ReadWrite | Attr::Mappable | Attr::Limits);
    EXPECT_EQ(limited->HighLimit.GetU32(), 100000u);
}

// Its speed is the benchmark's (BM_ParseEdsLines5000); here only the result counts.
TEST(EdsReader, LargeFileReadsEveryObject)
{
    std::string text = "[DeviceInfo]\nVendorName=Bench\nProductName=Bench\n";
    // Every eighth section starts a new index with a bare header, and the seven after it are its
    // subs 1 to 7, which gives 625 indexes.
    for (int i = 0; i < 5000; ++i) {
        char header[32];
        if (i % 8 == 0)
            std::snprintf(header, sizeof header, "[%04X]\n", 0x2000 + i / 8);
        else
            std::snprintf(header, sizeof header, "[%04Xsub%X]\n", 0x2000 + i / 8, i % 8);
        text += header;
        text += "ParameterName=Generated\nObjectType=0x7\nDataType=0x0007\nAccessType=rw\n"
                "DefaultValue=0x10\nLowLimit=0\nHighLimit=1000\nPDOMapping=1\n";
    }
    const std::vector<std::string> lines = SplitLines(text);
    Dictionary d;
    const EdsReadResult r = ParseEdsLines(lines, "big.eds", d);
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.ObjectCount, 5000);
    EXPECT_EQ(Count(d), 5000);
    // The last section, number 4999, is index 0x2000 + 624, sub 7.
    TCOObject* last = Get(d, 0x2000 + 4999 / 8, 4999 % 8);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->HighLimit.GetU32(), 1000u);
}
