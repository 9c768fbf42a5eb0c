// StartConfig.cfg and TmpConfig.cfg, read from lines.
#include <gtest/gtest.h>

#include "app/StartSettings.h"
#include "support/TokenSoup.h"

TEST(StartSettings, ReadsLanguagesAndLogos)
{
    // The first Name line comes before any count, so there is no table to hold it. Type[2] is not
    // below the count of 2 and is dropped. The indented Logo does not start its line and is
    // skipped, and the two remaining logos keep their file order.
    const StartSettings s = ReadStartConfig(SplitLines("Language.Type[0].Name = \"Early\";\n"  // before the count
                                                       "Language.Count = 2;\n"
                                                       "Language.Type[0].Name = \"English\";\n"
                                                       "Language.Type[0].Caption = \"English\";\n"
                                                       "Language.Type[1].Name = \"Deutsch\";\n"
                                                       "Language.Type[1].Caption = \"Deutsch\";\n"
                                                       "Language.Type[2].Name = \"Beyond\";\n"  // k not below the count
                                                       " Logo = \"indented.jpg\";\n"
                                                       "Logo = \"first.jpg\";\n"
                                                       "Logo = \"second.jpg\";\n"));
    // An empty CountError means the count parsed as an integer.
    EXPECT_TRUE(s.CountError.empty());
    EXPECT_EQ(s.LanguageCount, 2);
    EXPECT_EQ(s.VisibleLanguageItems, 2);
    ASSERT_EQ(s.Languages.size(), 2u);
    EXPECT_EQ(s.Languages[0].Name, "English");
    EXPECT_EQ(s.Languages[1].Caption, "Deutsch");
    EXPECT_EQ(s.Logos, (std::vector<std::string>{"first.jpg", "second.jpg"}));
}

TEST(StartSettings, LanguageCounts)
{
    struct Case {
        const char* line;
        int count;
        size_t records;
        int visible;
        const char* error;
    } cases[] = {
        {"Language.Count = 3;", 3, 3, 3, ""},
        {"Language.Count = 0;", 0, 0, 0, ""},
        {"Language.Count = -3;", -3, 0, 0, ""},
        {"Language.Count = 6;", 6, 5, 0, ""},  // only five records, every item kept
        {"Language.Count = 2147483647;", 2147483647, 5, 0, ""},
        {"Language.Count = 12", 1, 1, 1, ""},  // no ";": the last character is lost
        {"Language.Count = +4;", 4, 4, 4, ""},
        {"Language.Count = two;", 0, 0, 0, "'two' is not a valid integer value"},
        {"Language.Count = ;", 0, 0, 0, "'' is not a valid integer value"},
        {"Language.Count", 0, 0, 0, "'Language.Coun' is not a valid integer value"},  // no "="
        {"Language.Count = 99999999999;", 0, 0, 0, "'99999999999' is not a valid integer value"},
    };
    // Each case is followed by one Name line and one Logo line. The Logo shows whether reading
    // went on past the count line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const StartSettings s = ReadStartConfig({c.line, "Language.Type[0].Name = \"English\";", "Logo = \"after.jpg\";"});
        EXPECT_EQ(s.LanguageCount, c.count);
        EXPECT_EQ(s.Languages.size(), c.records);
        EXPECT_EQ(s.VisibleLanguageItems, c.visible);
        EXPECT_EQ(s.CountError, c.error);
        // A count that is no number stops the reading at its line.
        EXPECT_EQ(s.Logos.size(), *c.error ? 0u : 1u);
    }
    // The last count line makes the table; a later out-of-range count keeps
    // the items of the earlier one.
    const StartSettings twice = ReadStartConfig({"Language.Count = 2;", "Language.Count = 7;"});
    // A count of 7 fills the table only up to five records. The visible items stay at the earlier
    // count's 2, and none get captions.
    EXPECT_EQ(twice.Languages.size(), 5u);
    EXPECT_EQ(twice.VisibleLanguageItems, 2);
    EXPECT_EQ(twice.CaptionedLanguageItems, 0);
    // Items stay shown that no record is behind: only the final count captions them.
    const StartSettings shrunk = ReadStartConfig({"Language.Count = 3;", "Language.Count = -3;"});
    EXPECT_EQ(shrunk.VisibleLanguageItems, 3);
    EXPECT_TRUE(shrunk.Languages.empty());
    EXPECT_EQ(shrunk.CaptionedLanguageItems, 0);
    // Going from 0 to 4, the final in-range count captions all four items.
    const StartSettings grown = ReadStartConfig({"Language.Count = 0;", "Language.Count = 4;"});
    EXPECT_EQ(grown.CaptionedLanguageItems, 4);
}

TEST(StartSettings, LanguagePackIsTheLastLinesAndARewriteTakesTheFirst)
{
    TextLines lines{"Other = \"x\";", "LanguagePack = \"English\";", "LanguagePack = \"Deutsch\";"};
    EXPECT_EQ(ReadLanguagePack(lines), "Deutsch");
    // An empty list, an indented line and a line without its closing quote all give an empty pack
    // name.
    EXPECT_EQ(ReadLanguagePack({}), "");
    EXPECT_EQ(ReadLanguagePack({" LanguagePack = \"Indented\";"}), "");
    EXPECT_EQ(ReadLanguagePack({"LanguagePack = \"Open;"}), "");  // no closing quote

    // Only the first LanguagePack line is rewritten. The later line still wins when the file is
    // read.
    ASSERT_TRUE(ReplaceLanguagePack(lines, "Francais"));
    EXPECT_EQ(lines, (TextLines{"Other = \"x\";", "LanguagePack = \"Francais\";", "LanguagePack = \"Deutsch\";"}));
    EXPECT_EQ(ReadLanguagePack(lines), "Deutsch");  // so the next start still uses the last line

    TextLines without{"Other = \"x\";"};
    // Without a LanguagePack line the call returns false and changes no lines.
    EXPECT_FALSE(ReplaceLanguagePack(without, "Deutsch"));
    EXPECT_EQ(without, TextLines{"Other = \"x\";"});
}

TEST(StartSettings, MalformedFilesNeverThrow)
{
    for (uint32_t seed = 0; seed < 500; ++seed) {
        const TextLines lines = TokenSoup(seed, 12);
        const StartSettings s = ReadStartConfig(lines);
        // For any random token soup, the table never exceeds five records, and a rewrite neither
        // adds nor removes lines.
        EXPECT_LE(s.Languages.size(), 5u);
        EXPECT_LE(s.VisibleLanguageItems, 5);
        TextLines rewritten = lines;
        ReplaceLanguagePack(rewritten, ReadLanguagePack(lines));
        EXPECT_EQ(rewritten.size(), lines.size());
    }
}
