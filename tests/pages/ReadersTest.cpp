// The page-side readers without a window: object lists with their EDS file,
// and the value editor's help texts.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

#include "pages/HintFile.h"
#include "pages/ObjectListFile.h"
#include "pages/PageFixtures.h"
#include "support/TokenSoup.h"

// Rows are numbered from 1 in list order, and the sub text is kept as written ("1", not "01").
// Name, type and limits come from the EDS section, which makes nine cells per row.
TEST(ObjectListFile, RowsFromTheListAndTheEdsFile)
{
    // Page.ol: 6041 [00], 1018 [1], an empty line, 2000 [00].
    const std::vector<GridRow> rows = ReadObjectListRows(SplitLines(PageFixture("Page.ol")), SplitLines(PageFixture("Page.eds")));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0][ColNumber], "1");
    EXPECT_EQ(rows[0][ColIndex], "6041");
    EXPECT_EQ(rows[0][ColName], "Speed");
    EXPECT_EQ(rows[1][ColSub], "1");
    EXPECT_EQ(rows[1][ColName], "Vendor-ID");
    // A line that names no object is a numbered row and nothing else.
    EXPECT_EQ(rows[2], (GridRow{"3", "", "", "", "", "", "", "", ""}));
    EXPECT_EQ(rows[3][ColMax], "24000");
    // An object the EDS file lacks keeps only its number and address.
    const std::vector<GridRow> unknown = ReadObjectListRows({"5FFF [07]"}, {});
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_EQ(unknown[0], (GridRow{"1", "5FFF", "07", "", "", "", "", "", ""}));
}

// The EDS file takes the list folder's name plus ".eds" and sits in that folder's parent. With no
// folder in the path, only ".eds" is left.
TEST(ObjectListFile, TheEdsFileLiesBesideTheListsFolder)
{
    EXPECT_EQ(EdsPathOfObjectList("/app/dictionary/1A2B00C4/CfgDriver.ol"), "/app/dictionary/1A2B00C4.eds");
    EXPECT_EQ(EdsPathOfObjectList("CfgDriver.ol"), ".eds");
}

// The status names the file that failed. A missing list, or a directory in its place, gives
// ListUnreadable; a readable list without a readable EDS file gives EdsUnreadable; only with both
// readable is the result Read with four rows.
TEST(ObjectListFile, LoadingTellsWhichFileCouldNotBeRead)
{
    char pattern[] = "/tmp/tessaline-ol-XXXXXX";
    const std::string dir = ::mkdtemp(pattern);
    const std::string list = dir + "/1A2B00C4/CfgDriver.ol";
    std::filesystem::create_directories(dir + "/1A2B00C4");
    std::vector<GridRow> rows{GridRow{}};

    EXPECT_EQ(LoadObjectListRows(list, rows), ObjectListStatus::ListUnreadable);
    // Even a failed load empties the one row the vector started with.
    EXPECT_TRUE(rows.empty());
    std::filesystem::create_directory(list);  // a directory in the list's place
    EXPECT_EQ(LoadObjectListRows(list, rows), ObjectListStatus::ListUnreadable);
    std::filesystem::remove(list);
    std::ofstream(list) << PageFixture("Page.ol");
    EXPECT_EQ(LoadObjectListRows(list, rows), ObjectListStatus::EdsUnreadable);
    std::filesystem::create_directory(dir + "/1A2B00C4.eds");
    EXPECT_EQ(LoadObjectListRows(list, rows), ObjectListStatus::EdsUnreadable);
    std::filesystem::remove(dir + "/1A2B00C4.eds");
    std::ofstream(dir + "/1A2B00C4.eds") << PageFixture("Page.eds");
    EXPECT_EQ(LoadObjectListRows(list, rows), ObjectListStatus::Read);
    EXPECT_EQ(rows.size(), 4u);
    std::filesystem::remove_all(dir);
}

// An entry starts with a "[IIII][SS][Language]" header; text after the header is ignored. It runs
// to a line starting with "[end]", or to the end of the file. The first matching entry wins, so
// the second English entry for 0x2000 is never returned.
TEST(HintFile, FindsTheFirstEntryOfTheObjectInTheLanguage)
{
    const TextLines lines{"[2000][00][English] trailing text",
                          "Peak current.",
                          "",
                          "  Indented line.",
                          "[end]",
                          "[2000][00][Deutsch]",
                          "Spitzenstrom.",
                          "[end] of entry",
                          "[2000][00][English]",
                          "Second entry.",
                          "[end]",
                          "[200A][01][English]",
                          "[end]",
                          "[6041][00][English]",
                          "Runs to the end."};
    struct Case {
        uint32_t index, sub;
        const char* language;
        bool found;
        TextLines text;
    } cases[] = {
        {0x2000, 0, "English", true, {"Peak current.", "", "  Indented line."}},
        {0x2000, 0, "Deutsch", true, {"Spitzenstrom."}},
        {0x200A, 1, "English", true, {}},  // a header followed at once by "[end]"
        {0x6041, 0, "English", true, {"Runs to the end."}},
        {0x2000, 0, "english", false, {}},  // the language compared exactly
        {0x2000, 0, "Eng", false, {}},
        {0x200A, 0, "English", false, {}},
        {0x2000, 0, "", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + " " + c.language);
        // Starting from "stale" shows the output is replaced when found and emptied when not
        // found.
        TextLines text{"stale"};
        EXPECT_EQ(FindHintText(lines, c.index, c.sub, c.language, text), c.found);
        EXPECT_EQ(text, c.text);
    }
    // Lower-case digits in a header are not the object's.
    TextLines text;
    // Header digits are compared in upper case only.
    EXPECT_FALSE(FindHintText({"[200a][01][English]", "x"}, 0x200A, 1, "English", text));
}

TEST(Readers, MalformedFilesNeverThrow)
{
    // Token soups from 300 seeds must never throw. The list reader keeps exactly one row per list
    // line, and a hint text can never hold more lines than its input.
    for (uint32_t seed = 0; seed < 300; ++seed) {
        const TextLines list = TokenSoup(seed, 8);
        const TextLines eds = TokenSoup(seed + 100000, 30);
        EXPECT_EQ(ReadObjectListRows(list, eds).size(), list.size());
        TextLines text;
        FindHintText(eds, 0x2000, 0, "English", text);
        EXPECT_LE(text.size(), eds.size());
    }
}
