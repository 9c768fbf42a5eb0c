// Text files as lines: what a reader gets from files that are not plain
// readable files.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "util/TextLines.h"

namespace {
class TextFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tessaline-lines-XXXXXX";
        m_dir = ::mkdtemp(pattern);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::string Path(const char* name) const { return m_dir + "/" + name; }

    std::string m_dir;
};
}  // namespace

TEST_F(TextFiles, LineEndsAndByteOrderMark)
{
    std::ofstream(Path("mixed.cfg"), std::ios::binary) << "\xEF\xBB\xBF" "a\r\nb\nc\rd\r\n\r\ne";
    TextLines lines{"stale"};
    ASSERT_TRUE(LoadTextLines(Path("mixed.cfg"), lines));
    EXPECT_EQ(lines, (TextLines{"a", "b", "c", "d", "", "e"}));
    EXPECT_EQ(ReadTextFile(Path("mixed.cfg"), lines), TextFileStatus::Read);
}

TEST(TextLines, EveryLineEndEndsALineAndTheLastAddsNone)
{
    struct Case {
        std::string text;
        TextLines lines;
    };
    const std::string longLine(5000, 'x');
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"\n", {""}},
        {"\r", {""}},
        {"\r\n", {""}},
        {"\n\r", {"", ""}},
        {"\r\r\n", {"", ""}},
        {"a\r", {"a"}},
        {"a\rb", {"a", "b"}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        // Lone CRs before a distant LF, and an LF after many CR LF lines.
        {"a\rb\rc\r" + longLine + "\nd", {"a", "b", "c", longLine, "d"}},
        {"a\r\nb\r\nc\nd\re", {"a", "b", "c", "d", "e"}},
        {std::string("a\0b\r\n\0", 6), {std::string("a\0b", 3), std::string("\0", 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text.substr(0, 40)));
        EXPECT_EQ(SplitLines(c.text), c.lines);
        const std::vector<std::string_view> views = SplitLineViews(c.text);
        EXPECT_EQ(TextLines(views.begin(), views.end()), c.lines);
    }
}

// Every byte up to the space is a blank or a control character; DEL, bytes
// above 0x7F (UTF-8) and anything between stay.
TEST(TextLines, TrimTakesBlanksAndControlCharactersFromBothEnds)
{
    const struct {
        std::string text;
        std::string trimmed;
    } cases[] = {
        {"", ""},
        {" \t\r\n\v\f", ""},
        {std::string("\0\x01 a b\x1f\0", 8), "a b"},
        {"\x7f" "a\x7f", "\x7f" "a\x7f"},
        {"\xc2\xa0" "a\xc2\xa0", "\xc2\xa0" "a\xc2\xa0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        const std::string_view trimmed = Trim(c.text);
        EXPECT_EQ(trimmed, c.trimmed);
        // A view into the text, not a copy.
        EXPECT_TRUE(trimmed.empty() || (trimmed.data() >= c.text.data() &&
                                        trimmed.data() + trimmed.size() <= c.text.data() + c.text.size()));
    }
}

TEST_F(TextFiles, WhatCannotBeReadIsUnreadableAndNeverThrows)
{
    std::filesystem::create_directory(Path("directory.cfg"));
    ASSERT_EQ(::mkfifo(Path("fifo.cfg").c_str(), 0600), 0);  // no writer: a blocking read would hang
    std::ofstream(Path("locked.cfg")) << "text\n";
    ::chmod(Path("locked.cfg").c_str(), 0);
    const bool rootReadsAnyway = ::geteuid() == 0;
    for (const char* name : {"missing.cfg", "directory.cfg", "fifo.cfg", "locked.cfg"}) {
        SCOPED_TRACE(name);
        if (rootReadsAnyway && std::string(name) == "locked.cfg")
            continue;
        TextLines lines{"stale"};
        EXPECT_FALSE(LoadTextLines(Path(name), lines));
        EXPECT_TRUE(lines.empty());
        EXPECT_EQ(ReadTextFile(Path(name), lines), TextFileStatus::Unreadable);
        std::string bytes = "stale";
        EXPECT_FALSE(LoadFileBytes(Path(name), bytes));
        EXPECT_TRUE(bytes.empty());
    }
}

// Pictures and other binary files: every byte as it is, a leading byte
// order mark and NULs included.
TEST_F(TextFiles, BytesAreReadAsTheyAre)
{
    const std::string content("\xEF\xBB\xBF\x00\xFF\r\n\x89PNG", 11);
    std::ofstream(Path("picture.png"), std::ios::binary) << content;
    std::string bytes;
    ASSERT_TRUE(LoadFileBytes(Path("picture.png"), bytes));
    EXPECT_EQ(bytes, content);
}
