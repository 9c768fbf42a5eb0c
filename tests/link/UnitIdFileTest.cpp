/*
 * Checks ParseUnitTypes, which turns text lines from SplitLines or LoadTextLines into an array of
 * named vendor and product ids and returns how many slots it filled. Each parameter case pairs a
 * file text with the triples expected in file order. The test compares the count and each filled
 * slot, and requires every slot past the count to keep an empty name. Two further tests check the
 * cut at MaxUnitTypes entries and that the shipped data file parses with a known first entry.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/UnitIdFile.h"

namespace {

struct Type {
    std::string Name;
    uint32_t VendorId;
    uint32_t ProductId;
};

// Name becomes the test's name through the lambda given to the instantiation.
struct UnitIdCase {
    const char* Name;
    std::string Text;
    std::vector<Type> Expected;
};

// Defaults let each case vary one field; CRLF endings here and bare LF in other cases show both
// line endings are read.
std::string Entry(const std::string& name, const std::string& vid = "0x1A2B", const std::string& pid = "0x00C4")
{
    return "\"" + name + "\"\r\n{\r\nvid = " + vid + ";\r\npid = " + pid + ";\r\n}\r\n";
}

class UnitIdFileCases : public ::testing::TestWithParam<UnitIdCase> {};

TEST_P(UnitIdFileCases, ReadsTypes)
{
    const UnitIdCase& c = GetParam();
    // Slots past the count are never written by the parser, so the loop below expects their first
    // name byte to stay zero.
    UnitType types[MaxUnitTypes];
    const int count = ParseUnitTypes(SplitLines(c.Text), types);
    ASSERT_EQ(count, static_cast<int>(c.Expected.size()));
    for (int k = 0; k < count; ++k) {
        EXPECT_EQ(std::string(types[k].DeviceName), c.Expected[k].Name) << "type " << k;
        EXPECT_EQ(types[k].VendorId, c.Expected[k].VendorId) << "type " << k;
        EXPECT_EQ(types[k].ProductId, c.Expected[k].ProductId) << "type " << k;
    }
    for (int k = count; k < MaxUnitTypes; ++k)
        EXPECT_EQ(types[k].DeviceName[0], 0) << "type " << k << " beyond the count is untouched";
}

// 300 characters, which the parser is expected to cut to 255.
const std::string kLongName(300, 'n');

// The expected triples fix the parser's rules: keys match in either case but the prefix must be
// lower-case 0x, so "0X1A2B" leaves vid 0; a value line without ';' reads nothing; at most four
// hex digits are taken ("0x1A2B3" gives 0x1A2B); a line with no digits keeps the earlier value; a
// line holding both keys gives each its first number; '}' anywhere, even in a name, ends the
// entry; a missing '}' lets the next entry overwrite; a name line must start with the quote.
INSTANTIATE_TEST_SUITE_P(
    UnitIdFile, UnitIdFileCases,
    ::testing::Values(
        UnitIdCase{"FiveLineForm", Entry("BD4-24 Servo Drive"), {{"BD4-24 Servo Drive", 0x1A2B, 0x00C4}}},
        UnitIdCase{"TwoEntriesInFileOrder", Entry("A", "0x1A2B", "0x00C4") + "\r\n" + Entry("B", "0x1A2B", "0x0110"),
                   {{"A", 0x1A2B, 0x00C4}, {"B", 0x1A2B, 0x0110}}},
        UnitIdCase{"KeysInCapitals", "\"A\"\n{\nVID = 0x1A2B;\nPID = 0x00c4;\n}\n", {{"A", 0x1A2B, 0x00C4}}},
        UnitIdCase{"CapitalXReadsNothing", Entry("A", "0X1A2B", "0x00C4"), {{"A", 0, 0x00C4}}},
        UnitIdCase{"NoSemicolonReadsNothing", "\"A\"\n{\nvid = 0x1A2B\npid = 0x00C4;\n}\n", {{"A", 0, 0x00C4}}},
        UnitIdCase{"AtMostFourDigits", Entry("A", "0x1A2B3", "0x4"), {{"A", 0x1A2B, 0x0004}}},
        UnitIdCase{"NoDigitsKeepsEarlierValue", "\"A\"\n{\nvid = 0x1A2B;\nvid = 0xZZ;\npid = 0x00C4;\n}\n",
                   {{"A", 0x1A2B, 0x00C4}}},
        UnitIdCase{"BothKeysOnOneLineTakeTheFirstNumber", "\"A\"\n{\nvid = 0x1A2B; pid = 0x00C4;\n}\n",
                   {{"A", 0x1A2B, 0x1A2B}}},
        UnitIdCase{"BraceInNameEndsEntryAtOnce", Entry("Drive }") + Entry("B", "0x1A2B", "0x00C5"),
                   {{"Drive }", 0, 0}, {"B", 0x1A2B, 0x00C5}}},
        UnitIdCase{"MissingBraceMergesNextEntry",
                   "\"A\"\n{\nvid = 0x1A2B;\npid = 0x00C4;\n\"B\"\n{\nvid = 0x1111;\npid = 0x2222;\n}\n",
                   {{"A", 0x1111, 0x2222}}},
        UnitIdCase{"MissingClosingQuoteGivesEmptyName", "\"Unnamed\n{\nvid = 0x1A2B;\npid = 0x00C4;\n}\n",
                   {{"", 0x1A2B, 0x00C4}}},
        UnitIdCase{"TextAfterClosingQuoteIgnored", "\"A\" vid = 0x9999;\n{\nvid = 0x1A2B;\npid = 0x00C4;\n}\n",
                   {{"A", 0x1A2B, 0x00C4}}},
        UnitIdCase{"QuoteNotFirstIsNoNameLine", " \"A\"\n{\nvid = 0x1A2B;\npid = 0x00C4;\n}\n", {}},
        UnitIdCase{"LinesRunOutInsideEntry", "\"A\"\n{\nvid = 0x1A2B;", {{"A", 0x1A2B, 0}}},
        UnitIdCase{"EmptyFile", "", {}},
        UnitIdCase{"NoNameLines", "{\nvid = 0x1A2B;\npid = 0x00C4;\n}\n", {}},
        UnitIdCase{"LongNameIsCut", Entry(kLongName), {{std::string(255, 'n'), 0x1A2B, 0x00C4}}}),
    [](const ::testing::TestParamInfo<UnitIdCase>& info) { return std::string(info.param.Name); });

// Of 25 entries only MaxUnitTypes are kept, and the one at index 19 is T19.
TEST(UnitIdFile, TypesBeyondTwentyAreDropped)
{
    std::string text;
    for (int k = 0; k < 25; ++k)
        text += Entry("T" + std::to_string(k), "0x1A2B", "0x" + std::to_string(1000 + k));
    UnitType types[MaxUnitTypes];
    ASSERT_EQ(ParseUnitTypes(SplitLines(text), types), MaxUnitTypes);
    EXPECT_STREQ(types[19].DeviceName, "T19");
    EXPECT_EQ(types[19].ProductId, 0x1019u);
}

// Every parsed entry of the shipped file must have a name and a nonzero product id.
TEST(UnitIdFile, ShippedFileListsTheProjectDrive)
{
    TextLines lines;
    ASSERT_TRUE(LoadTextLines(std::string(TESSALINE_SOURCE_DIR) + "/data/devices/UnitID.cfg", lines));
    UnitType types[MaxUnitTypes];
    const int count = ParseUnitTypes(lines, types);
    ASSERT_GE(count, 1);
    EXPECT_STREQ(types[0].DeviceName, "BD4-24 Servo Drive");
    EXPECT_EQ(types[0].VendorId, 0x1A2Bu);
    EXPECT_EQ(types[0].ProductId, 0x00C4u);
    for (int k = 0; k < count; ++k) {
        EXPECT_NE(types[k].DeviceName[0], 0) << k;
        EXPECT_NE(types[k].ProductId, 0u) << k;
    }
}

}  // namespace
