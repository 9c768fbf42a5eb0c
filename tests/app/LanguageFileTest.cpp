// The language file scheme and the settings values, on small texts.
#include <gtest/gtest.h>

#include "app/Globals.h"
#include "app/LanguageFile.h"
#include "support/TokenSoup.h"

namespace {
struct QuotedCase {
    const char* name;
    const char* line;
    const char* quoted;  // GetQuotedValue
    const char* config;  // ConfigQuotedValue
};

const QuotedCase QuotedCases[] = {
    {"ordinary", "Key = \"Caption\";", "Caption", "Caption"},
    {"no quote", "Key = Caption;", "Key = Caption;", ""},
    {"one quote", "Key = \"Caption;", "Caption;", ""},
    {"no semicolon", "Key = \"Caption\"", "Caption", ""},
    {"blanks inside", "Key = \"  spaced  \" ;", "  spaced  ", "spaced  "},
    {"empty caption", "Key = \"\";", "", ""},
    {"three quotes", "A = \"x\" \"y\";", "x", "x"},
    {"semicolon before the quote", "A;B = \"x\";", "x", ""},
    {"semicolon inside the quotes", "A = \"x;y\";", "x;y", ""},
};
}  // namespace

TEST(LanguageFile, QuotedValues)
{
    for (const QuotedCase& c : QuotedCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetQuotedValue(c.line), c.quoted);
        EXPECT_EQ(ConfigQuotedValue(c.line), c.config);
    }
}

TEST(LanguageFile, SelectsTheBlockOfTheLanguageInUse)
{
    const TextLines lines{"Key = \"outside\";", "Language.English", "{", "Key = \"English\";", "}",
                          "Language.Deutsch", "{", "Key = \"Deutsch\";", "No equals sign here", "}",
                          "Key = \"after\";"};
    EXPECT_EQ(SelectLanguageBlock(lines, "Deutsch"), TextLines{"Key = \"Deutsch\";"});
    EXPECT_EQ(SelectLanguageBlock(lines, "English"), TextLines{"Key = \"English\";"});
    EXPECT_TRUE(SelectLanguageBlock(lines, "Francais").empty());
}

TEST(LanguageFile, SectionEdgeCases)
{
    // The header is a prefix test: "Eng" takes the first header beginning with it.
    const TextLines prefixed{"Language.English", "{", "Key = \"long\";", "}", "Language.Eng", "{", "Key = \"short\";", "}"};
    EXPECT_EQ(SelectLanguageBlock(prefixed, "Eng"), TextLines{"Key = \"long\";"});
    // An empty language name takes the first section of the file.
    EXPECT_EQ(SelectLanguageBlock(prefixed, ""), TextLines{"Key = \"long\";"});
    // Key lines between the header and "{" are not part of the block.
    const TextLines beforeBrace{"Language.English", "Key = \"early\";", "{ Key = \"on brace line\";",
                                "Key = \"inside\"; }", "Key = \"late\";"};
    EXPECT_EQ(SelectLanguageBlock(beforeBrace, "English"),
              (TextLines{"{ Key = \"on brace line\";", "Key = \"inside\"; }"}));
    // No "{" at or after the header: nothing.
    EXPECT_TRUE(SelectLanguageBlock(TextLines{"{", "Language.English", "Key = \"x\";"}, "English").empty());
    // No "}" after "{": the block runs to the end of the file.
    EXPECT_EQ(SelectLanguageBlock(TextLines{"Language.English", "{", "A = \"1\";", "B = \"2\";"}, "English"),
              (TextLines{"A = \"1\";", "B = \"2\";"}));
}

TEST(LanguageFile, KeysMatchAtTheStartOrAnywhere)
{
    const std::vector<std::string> keys{"Driver", "DriverConfig", "Calc"};
    const TextLines block{"DriverConfig = \"Configuration\";", "Driver = \"Drive\";", "  Calc = \"Go\";",
                          "LowCommD = \"Calc window\";"};
    std::vector<std::string> atStart(3), anywhere(3);
    ApplyLanguageKeys(block, keys, KeyMatch::AtLineStart, [&](size_t k, const std::string& v) { atStart[k] = v; });
    ApplyLanguageKeys(block, keys, KeyMatch::Anywhere, [&](size_t k, const std::string& v) { anywhere[k] = v; });
    // At the start: the indented Calc line sets nothing; Driver is set by both
    // lines that begin with it, and the last one wins.
    EXPECT_EQ(atStart, (std::vector<std::string>{"Drive", "Configuration", ""}));
    // Anywhere: a caption that contains another key sets that key's target too.
    EXPECT_EQ(anywhere, (std::vector<std::string>{"Drive", "Configuration", "Calc window"}));
}

TEST(Globals, AppDirIsTheExecutablesFolderEvenWhenItContainsTheFileName)
{
    SetAppDirFromExecutable("/opt/tessaline/tessaline");
    EXPECT_EQ(AppDir, "/opt/tessaline/");
    EXPECT_EQ(ExeFileName, "tessaline");
    SetAppDirFromExecutable("/home/user/tessaline.d/tessaline");
    EXPECT_EQ(AppDir, "/home/user/tessaline.d/");
    EXPECT_EQ(AppPath("settings/StartConfig.cfg"), "/home/user/tessaline.d/settings/StartConfig.cfg");
}

TEST(LanguageFile, MalformedFilesNeverThrow)
{
    const std::vector<std::string> keys{"English", "Logo", "=", ""};
    for (uint32_t seed = 0; seed < 500; ++seed) {
        const TextLines lines = TokenSoup(seed, 12);
        for (const std::string& pack : {std::string(), std::string("English")})
            for (const KeyMatch match : {KeyMatch::AtLineStart, KeyMatch::Anywhere})
                for (const LanguageCaption& caption : ReadLanguageCaptions(lines, pack, keys, match))
                    EXPECT_LT(caption.Key, keys.size());
    }
}
