// Checks of the data shipped for every drive type that devices/UnitID.cfg
// lists: its EDS file, the object lists of the thirty pages and the value
// editor's help texts.
#include "od/EdsReader.h"

#include "link/UnitIdFile.h"
#include "tools/BEMFfiles.h"
#include "util/TextLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::string DataFolder = std::string(TESSALINE_SOURCE_DIR) + "/data/";
const std::string Folder = DataFolder + "dictionary/";

// One drive type as the device list knows it.
struct DriveType {
    std::string Name;
    uint32_t VendorId = 0;
    uint32_t ProductId = 0;

    // Each id is eight upper-case hex digits, vendor first: vendor 0x1A2B and product 0x00C4 give
    // "1A2B00C4". %04X pads to at least four digits but never cuts, and the 20-byte buffer holds
    // two full 32-bit values and the terminator.
    std::string Id() const  // <VID4><PID4>
    {
        char id[20];
        std::snprintf(id, sizeof id, "%04X%04X", VendorId, ProductId);
        return id;
    }
    // The type's EDS file sits beside a folder of the same id, for example "1A2B00C4.eds" and
    // "1A2B00C4/", which holds the page lists and the help file.
    std::string EdsPath() const { return Folder + Id() + ".eds"; }
    std::string ListFolder() const { return Folder + Id() + "/"; }
};

// Google Test finds PrintTo by argument lookup in this namespace and uses it to print the
// parameter in failure messages, so a failing case shows the device name and its id.
void PrintTo(const DriveType& type, std::ostream* out) { *out << type.Name << " (" << type.Id() << ")"; }

// Reads the types in the device list's order. A list file that cannot be loaded gives an empty
// vector, so the parameterised suite gets no cases and only the size check of
// EveryListedTypeIsDistinctAndHasItsData fails.
std::vector<DriveType> ListedTypes()
{
    TextLines lines;
    if (!LoadTextLines(DataFolder + "devices/UnitID.cfg", lines))
        return {};
    UnitType types[MaxUnitTypes];
    std::vector<DriveType> listed;
    // ParseUnitTypes fills the array and returns how many entries it filled, so only that many are
    // copied.
    const int count = ParseUnitTypes(lines, types);
    for (int k = 0; k < count; ++k)
        listed.push_back({types[k].DeviceName, types[k].VendorId, types[k].ProductId});
    return listed;
}

// The expected first and second entries of the device list; the compensation test also reads
// Stepper's EDS file directly.
const DriveType Servo{"BD4-24 Servo Drive", 0x1A2B, 0x00C4};
const DriveType Stepper{"BS2-12 Stepper Drive", 0x1A2B, 0x0110};

// The thirty page names; each must exist as "<name>.ol" in every type's list folder.
const char* const ListNames[] = {
    "BasicOperations", "InputOutputPorts", "CfgDriver", "Error", "PropertyDriver", "RPDO1", "RPDO2",
    "RPDO3", "RPDO4", "RPDO5", "RPDO6", "RPDO7", "RPDO8", "TPDO1", "TPDO2", "TPDO3",
    "TPDO4", "TPDO5", "TPDO6", "TPDO7", "TPDO8", "Others", "CfgMotor", "HomingMode",
    "VelocityMode", "PositionMode", "PulseMode", "AnalogVelocityMode", "AutoReverse", "ClockSwingMode",
};

// The pages whose objects the value editor explains.
const char* const HelpedLists[] = {"BasicOperations", "InputOutputPorts", "CfgDriver", "Error",
                                   "PropertyDriver", "Others", "CfgMotor"};

using Key = std::pair<unsigned, unsigned>;

// Reads exactly digits characters from at, so "6040" gives 0x6040. Lower-case letters and a range
// past the end fail; on failure out may hold a partial value.
bool UpperHex(const std::string& text, size_t at, size_t digits, unsigned& out)
{
    if (at + digits > text.size())
        return false;
    out = 0;
    for (size_t i = at; i < at + digits; ++i) {
        const char c = text[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
        out = out * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : c - 'A' + 10);
    }
    return true;
}

// "6040 [00]": four and two upper-case hexadecimal digits.
bool ParseListLine(const std::string& line, Key& key)
{
    // Positions are fixed, so "6040 [00]" gives (0x6040, 0), while "6040 [0]", "6040 [000]" and
    // "6040 [0a]" fail.
    return line.size() == 9 && line.compare(4, 2, " [") == 0 && line[8] == ']' &&
           UpperHex(line, 0, 4, key.first) && UpperHex(line, 6, 2, key.second);
}

// "[6040][00][English]"
bool ParseHelpHeader(const std::string& line, Key& key, std::string& language)
{
    // Fixed positions: brackets at 0, 5-6, 9-10 and the last character. The minimum size of 13
    // leaves at least one language letter, as in "[6040][00][E]".
    if (line.size() < 13 || line.compare(0, 1, "[") != 0 || line.compare(5, 2, "][") != 0 ||
        line.compare(9, 2, "][") != 0 || line.back() != ']' || !UpperHex(line, 1, 4, key.first) ||
        !UpperHex(line, 7, 2, key.second))
        return false;
    // Takes everything between the third "[" and the final "]": "[6040][00][English]" has 19
    // characters, so substr(11, 7) gives "English".
    language = line.substr(11, line.size() - 12);
    for (char c : language)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    return !language.empty();
}

// A list that cannot be loaded records a failure and yields no keys. Each malformed line is
// reported and skipped, so the result holds only well-formed keys in file order.
std::vector<Key> LoadList(const DriveType& type, const std::string& name)
{
    TextLines lines;
    EXPECT_TRUE(LoadTextLines(type.ListFolder() + name + ".ol", lines)) << name;
    std::vector<Key> keys;
    for (const std::string& line : lines) {
        Key k;
        if (ParseListLine(line, k))
            keys.push_back(k);
        else
            ADD_FAILURE() << name << ".ol: malformed line \"" << line << "\"";
    }
    return keys;
}

// Text after the first "=", trimmed: "DataType= 0x0005 " gives "0x0005". A line without "=" gives
// the whole line trimmed.
std::string Value(const std::string& line)
{
    const size_t eq = line.find('=');
    return std::string(Trim(eq == std::string::npos ? std::string_view(line) : std::string_view(line).substr(eq + 1)));
}

class ShippedDictionary : public ::testing::TestWithParam<DriveType> {
protected:
    // The parse runs first and its result is kept for each test to assert on. The raw lines serve
    // tests that inspect the file's text rather than the parsed dictionary.
    void SetUp() override
    {
        result = ParseEdsFile(type.EdsPath(), dictionary);
        ASSERT_TRUE(LoadTextLines(type.EdsPath(), edsLines)) << type.EdsPath();
    }
    // Returns null when the dictionary has no such entry.
    const TCOObject* Find(uint16_t index, uint8_t subIndex)
    {
        TCOObject* e = nullptr;
        return dictionary.Find(index, subIndex, e) ? e : nullptr;
    }
    // The casts are lossless for list and help keys, which are parsed from four and two hex
    // digits.
    bool Has(const Key& k)
    {
        TCOObject* e = nullptr;
        return dictionary.Find(static_cast<uint16_t>(k.first), static_cast<uint8_t>(k.second), e);
    }

    // Set during construction from the current parameter, before SetUp uses its paths.
    const DriveType type = GetParam();
    Dictionary dictionary;
    EdsReadResult result;
    TextLines edsLines;
};

// Names each case by the type's id, for example ".../1A2B00C4"; the id holds only hex digits,
// which Google Test accepts in a name.
std::string TypeName(const testing::TestParamInfo<DriveType>& info) { return info.param.Id(); }

}  // namespace

// The set catches a type listed twice. The loads only check that each expected file exists, so one
// line buffer is reused.
TEST(ShippedDriveTypes, EveryListedTypeIsDistinctAndHasItsData)
{
    const std::vector<DriveType> types = ListedTypes();
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[0].Name, Servo.Name);
    EXPECT_EQ(types[0].Id(), Servo.Id());
    EXPECT_EQ(types[1].Name, Stepper.Name);
    EXPECT_EQ(types[1].Id(), Stepper.Id());
    std::set<std::string> ids;
    for (const DriveType& type : types) {
        EXPECT_TRUE(ids.insert(type.Id()).second) << type.Id() << " listed twice";
        TextLines lines;
        EXPECT_TRUE(LoadTextLines(type.EdsPath(), lines)) << type.EdsPath();
        for (const char* name : ListNames)
            EXPECT_TRUE(LoadTextLines(type.ListFolder() + name + ".ol", lines)) << type.Id() << "/" << name;
        EXPECT_TRUE(LoadTextLines(type.ListFolder() + "Hint.hlp", lines)) << type.Id();
    }
}

TEST_P(ShippedDictionary, ReadsWithoutErrorAndEveryEntryIsTyped)
{
    ASSERT_TRUE(result.Ok) << result.Message;
    EXPECT_TRUE(dictionary.Usable);
    ASSERT_GE(result.FileInfo.size(), 5u);
    EXPECT_EQ(result.FileInfo[0], "File name: " + type.Id() + ".eds");
    EXPECT_EQ(result.FileInfo[2], "Vendor Name: Brivel Drives");
    EXPECT_EQ(result.FileInfo[3], "Product Name: " + type.Name);
    // Each shipped dictionary must hold more than 250 entries.
    EXPECT_GT(result.ObjectCount, 250);

    TCOObject* e = nullptr;
    // First and Next walk every entry; First returns false for an empty dictionary, so the loop
    // body then never runs.
    for (bool more = dictionary.First(e); more; more = dictionary.Next(e)) {
        SCOPED_TRACE(std::to_string(e->Index) + "/" + std::to_string(e->SubIndex));
        // Every entry needs a type class, at least one access bit and a value of non-zero size.
        EXPECT_NE(e->Attributes & Attr::TypeClassMask, 0);
        EXPECT_NE(e->Attributes & (Attr::ReadOnly | Attr::ReadWrite | Attr::WriteOnly), 0);
        EXPECT_GT(e->Value.Size, 0);
    }
    // Store and restore write a four-byte signature into sub 1.
    for (uint16_t index : {0x1010, 0x1011}) {
        ASSERT_TRUE(dictionary.Find(index, 1, e));
        EXPECT_EQ(e->DataSize, 4u);
        EXPECT_EQ(e->Attributes & (Attr::ReadWrite | Attr::U32), Attr::ReadWrite | Attr::U32);
    }
    // The identity object's sub 1 and sub 2 must equal the ids from the device list, which ties
    // each EDS file to its listed type.
    ASSERT_TRUE(dictionary.Find(0x1018, 1, e));
    EXPECT_EQ(e->Value.GetU32(), type.VendorId);
    ASSERT_TRUE(dictionary.Find(0x1018, 2, e));
    EXPECT_EQ(e->Value.GetU32(), type.ProductId);
}

// Objects that only tests need stay out of the shipped files, since a
// download sends every object of its file into the drive. One of every
// value width and access type lives in a fixture instead.
TEST(ValueWidthFixture, CoversEveryDataTypeAndAccessType)
{
    TextLines edsLines;
    ASSERT_TRUE(LoadTextLines(std::string(TESSALINE_SOURCE_DIR) + "/tests/od/fixtures/ValueWidths.eds", edsLines));
    std::set<long> codes;
    std::set<std::string> accesses;
    for (const std::string& line : edsLines) {
        if (StartsWith(line, "DataType=")) {
            const std::string v = ToLower(Value(line));
            // After lowering, "0x1A" and "0X1A" are read as hex and other values as decimal. A
            // value that is not a number makes std::stol throw, which fails the test.
            codes.insert(StartsWith(v, "0x") ? std::stol(v.substr(2), nullptr, 16) : std::stol(v));
        }
        // Access types are kept as written, so they match the lower-case names below only when the
        // fixture writes them that way.
        if (StartsWith(line, "AccessType="))
            accesses.insert(Value(line));
    }
    for (long code : {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x10, 0x11, 0x12, 0x13, 0x14,
                      0x15, 0x16, 0x18, 0x19, 0x1A, 0x1B})
        EXPECT_TRUE(codes.count(code)) << "data type " << code << " is not used";
    for (const char* access : {"ro", "wo", "rw", "rwr", "rww", "const"})
        EXPECT_TRUE(accesses.count(access)) << "access type " << access << " is not used";
}

// A drive refuses to read a write-only object, so a page row of one would
// show "#ERROR" at every pass and never open the editor. Any object of the
// EDS file may be added to a page, so none is write-only; an object that a
// user writes as a command is read-write.
TEST_P(ShippedDictionary, EveryObjectCanBeReadByAPage)
{
    ASSERT_TRUE(result.Ok) << result.Message;
    TCOObject* e = nullptr;
    for (bool more = dictionary.First(e); more; more = dictionary.Next(e))
        EXPECT_EQ(e->Attributes & Attr::WriteOnly, 0)
            << std::hex << e->Index << " sub " << unsigned(e->SubIndex) << " is write-only";
}

// The drive's own objects (0x2000 to 0x5FFF) are there for a page or a tool
// of the program: each is on one of the thirty pages or is a register the
// compensation window writes. A download sends every object of the file
// into the drive, so an object that nothing shows has no place in it.
TEST_P(ShippedDictionary, EveryObjectOfTheDriveIsOnAPageOrWrittenByATool)
{
    ASSERT_TRUE(result.Ok) << result.Message;
    // Only the index is recorded, so a page listing any sub of an index covers all of that index's
    // subs.
    std::set<unsigned> used;
    for (const char* name : ListNames)
        for (const Key& k : LoadList(type, name))
            used.insert(k.first);
    TextLines deviceFile;
    ASSERT_TRUE(LoadTextLines(DataFolder + "settings/BEMFcompensationDevice.cfg", deviceFile));
    BEMFregisters registers{};
    // Each listed type needs its own section in the compensation settings, or this assertion stops
    // the test.
    ASSERT_EQ(ReadRegisterObjects(deviceFile, type.VendorId, type.ProductId, registers), DeviceSection::Read);
    for (const BEMFregister& r : registers)
        used.insert(r.index);

    TCOObject* e = nullptr;
    for (bool more = dictionary.First(e); more; more = dictionary.Next(e)) {
        // Only the drive's own range, 0x2000 to 0x5FFF, is checked; standard objects may appear on
        // no page.
        if (e->Index < 0x2000 || e->Index >= 0x6000)
            continue;
        EXPECT_TRUE(used.count(e->Index)) << std::hex << std::uppercase << e->Index
                                          << " is on no page and written by no tool";
    }
}

// Pages and the reader find keys by substring, so a name must hold none.
TEST_P(ShippedDictionary, ParameterNamesHoldNoKey)
{
    int names = 0;
    for (const std::string& line : edsLines) {
        if (!StartsWith(line, "ParameterName="))
            continue;
        ++names;
        // Lowered before the search, so a name like "Max DataType" fails because it holds
        // "datatype".
        const std::string name = ToLower(Value(line));
        for (const char* key : {"parametername", "accesstype", "datatype", "lowlimit", "highlimit",
                                "defaultvalue", "pdomapping", "objecttype", "productname", "vendorname"})
            EXPECT_EQ(name.find(key), std::string::npos) << line;
    }
    // Also guards against a file whose names are missing or unreadable, which would otherwise pass
    // with no checks.
    EXPECT_GT(names, 250);
}

TEST_P(ShippedDictionary, ObjectListsNameExistingObjects)
{
    ASSERT_TRUE(result.Ok);
    for (const char* name : ListNames) {
        SCOPED_TRACE(name);
        const std::vector<Key> keys = LoadList(type, name);
        // Each page lists from 4 to 30 objects.
        EXPECT_GE(keys.size(), 4u);
        EXPECT_LE(keys.size(), 30u);
        for (const Key& k : keys)
            EXPECT_TRUE(Has(k)) << std::hex << k.first << " sub " << k.second << " is not in the EDS file";
    }
}

TEST_P(ShippedDictionary, HelpTextsCoverTheDriveConfigurationPages)
{
    TextLines lines;
    ASSERT_TRUE(LoadTextLines(type.ListFolder() + "Hint.hlp", lines));
    // Keys of each language. The loop works as a state machine: a valid header opens an entry,
    // "[end]" closes it, lines inside are text, and any line outside an entry fails.
    std::map<std::string, std::set<Key>> byLanguage;
    bool inEntry = false;
    int textLines = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        Key k;
        std::string language;
        if (ParseHelpHeader(line, k, language)) {
            // A header inside an open entry is reported, and a new entry still starts from it.
            EXPECT_FALSE(inEntry) << "line " << i + 1 << ": entry before it has no [end]";
            EXPECT_TRUE(Has(k)) << line;
            EXPECT_TRUE(byLanguage[language].insert(k).second) << "duplicate " << line;
            inEntry = true;
            textLines = 0;
        } else if (line == "[end]") {
            EXPECT_TRUE(inEntry) << "line " << i + 1 << ": [end] outside an entry";
            EXPECT_GT(textLines, 0) << "line " << i + 1 << ": empty help text";
            inEntry = false;
        } else if (inEntry) {
            // A text line starting with "[" is likely a malformed header or a misspelt "[end]".
            EXPECT_FALSE(StartsWith(line, "[")) << "line " << i + 1;
            ++textLines;
        } else {
            // Blank lines between entries are reported here too.
            ADD_FAILURE() << "line " << i + 1 << " outside an entry: " << line;
        }
    }
    EXPECT_FALSE(inEntry);
    // Exactly two languages, and each must cover every object of every helped page.
    EXPECT_EQ(byLanguage.size(), 2u);
    for (const char* list : HelpedLists) {
        for (const Key& k : LoadList(type, list)) {
            for (const char* language : {"English", "Deutsch"})
                EXPECT_TRUE(byLanguage[language].count(k))
                    << list << ": no " << language << " help for " << std::hex << k.first << " sub " << k.second;
        }
    }
}

// The stepper's back-EMF compensation registers, which the compensation
// window writes by their index and subindex.
TEST(ShippedStepperDictionary, CarriesTheCompensationRegisters)
{
    // The eight registers are subs 1 to 8 of 0x2200, and sub 0 is their count.
    Dictionary dictionary;
    ASSERT_TRUE(ParseEdsFile(Stepper.EdsPath(), dictionary).Ok);
    struct Register {
        uint8_t sub;
        const char* name;
        uint16_t typeClass;
        uint32_t size;
        uint16_t access;
    };
    const Register registers[] = {
        {0, "Number of entries", Attr::U8, 1, Attr::ReadOnly},
        {1, "KVAL_HOLD", Attr::U8, 1, Attr::ReadWrite},
        {2, "KVAL_ACC", Attr::U8, 1, Attr::ReadWrite},
        {3, "KVAL_DEC", Attr::U8, 1, Attr::ReadWrite},
        {4, "KVAL_RUN", Attr::U8, 1, Attr::ReadWrite},
        {5, "INT_SPEED", Attr::U16, 2, Attr::ReadWrite},
        {6, "ST_SLP", Attr::U8, 1, Attr::ReadWrite},
        {7, "FN_SLP_ACC", Attr::U8, 1, Attr::ReadWrite},
        {8, "FN_SLP_DEC", Attr::U8, 1, Attr::ReadWrite},
    };
    for (const Register& r : registers) {
        SCOPED_TRACE(r.name);
        TCOObject* e = nullptr;
        ASSERT_TRUE(dictionary.Find(0x2200, r.sub, e));
        EXPECT_EQ(e->DataSize, r.size);
        EXPECT_EQ(e->Attributes & Attr::TypeClassMask, r.typeClass);
        EXPECT_EQ(e->Attributes & (Attr::ReadOnly | Attr::ReadWrite | Attr::WriteOnly), r.access);
    }
    TCOObject* e = nullptr;
    ASSERT_TRUE(dictionary.Find(0x2200, 0, e));
    // The count in sub 0 must equal the eight registers listed above.
    EXPECT_EQ(e->Value.GetU8(), 8);
    ASSERT_TRUE(dictionary.Find(0x2200, 5, e));
    // The limits bit must be set, or LowLimit and HighLimit carry no bounds to compare.
    ASSERT_NE(e->Attributes & Attr::Limits, 0);
    EXPECT_EQ(e->LowLimit.GetU16(), 0);
    EXPECT_EQ(e->HighLimit.GetU16(), 16383);

    TextLines lines;
    ASSERT_TRUE(LoadTextLines(Stepper.EdsPath(), lines));
    // Checks the raw file: the line after the "[2200]" header must give the object's name.
    const auto header = std::find(lines.begin(), lines.end(), "[2200]");
    ASSERT_NE(header, lines.end());
    EXPECT_EQ(*(header + 1), "ParameterName=BEMF compensation");
}

// The list is read once, when the suite is registered, and each listed type becomes one set of
// cases named by its id.
INSTANTIATE_TEST_SUITE_P(ListedTypes, ShippedDictionary, testing::ValuesIn(ListedTypes()), TypeName);
