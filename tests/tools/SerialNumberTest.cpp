// The serial number format: composition with its check digit, the entry
// corrections, decoding of well-formed and damaged numbers, the item lists.
#include "tools/SerialNumber.h"

#include <gtest/gtest.h>

// Each expected string reads as 16 hex digits: three for the model, three for the line, two for
// the day, one for the month, two for the year past 2000, four for the number and then the check
// digit. For example, "0D" is day 13, "C" is month 12, "1A" is the year 2026 and "0064" is the
// number 100.
TEST(SerialNumber, ComposesWithTheCheckDigit)
{
    EXPECT_EQ(ComposeSerialNumber(1, 2, 13, 12, 2026, 100), "0010020DC1A00641");
    // A year before 2015 is written as 15 (0F).
    EXPECT_EQ(ComposeSerialNumber(10, 3, 31, 10, 2010, 65535), "00A0031FA0FFFFF2");
    // Year 1 falls below 2015, so it shows as 0F. The check digit 1 comes from 1 + 1 + 15 = 17,
    // modulo 16.
    EXPECT_EQ(ComposeSerialNumber(0, 0, 1, 1, 1, 0), "0000000110F00001");
    // Model and line keep their low 12 bits.
    EXPECT_EQ(ComposeSerialNumber(0x1ABC, 0xFFFF, 1, 1, 2030, 0).substr(0, 6), "ABCFFF");
    // The check digit is the sum of the fifteen digits before it, modulo 16. Here 1 + 2 + 13 + 12
    // + 1 + 10 + 6 + 4 = 49, and 49 modulo 16 is 1.
    EXPECT_EQ(SerialCheckDigit("0010020DC1A0064"), '1');
    EXPECT_EQ(SerialCheckDigit("FFFFFFFFFFFFFFF"), '1');  // 225 modulo 16
}

TEST(SerialNumber, EntryCorrectionsOneAtATimeInFieldOrder)
{
    using Outcome = SerialEntryCheck::Outcome;
    // One entry as typed into the four fields, with the field that should be reported and the text
    // offered in its place.
    struct Case {
        const char *day, *month, *year, *number;
        SerialEntryField field;
        const char* correction;
    };
    // A day below 1 or unreadable becomes 1 and one above 31 becomes 31. A bad month becomes 1 or
    // 12, any bad year (even one with a leading space) becomes 2015, and any bad number becomes 0.
    const Case corrections[] = {
        {"0", "12", "2026", "100", SerialEntryField::Day, "1"},
        {"32", "12", "2026", "100", SerialEntryField::Day, "31"},
        {"x", "12", "2026", "100", SerialEntryField::Day, "1"},
        {"-", "12", "2026", "100", SerialEntryField::Day, "1"},
        {"99999999999999999999", "12", "2026", "100", SerialEntryField::Day, "31"},
        {"13", "13", "2026", "100", SerialEntryField::Month, "12"},
        {"13", "0", "2026", "100", SerialEntryField::Month, "1"},
        {"13", "1a", "2026", "100", SerialEntryField::Month, "1"},
        {"13", "12", "2031", "100", SerialEntryField::Year, "2015"},
        {"13", "12", "0", "100", SerialEntryField::Year, "2015"},
        {"13", "12", " 2026", "100", SerialEntryField::Year, "2015"},
        {"13", "12", "2026", "65536", SerialEntryField::Number, "0"},
        {"13", "12", "2026", "-1", SerialEntryField::Number, "0"},
        // Only the first bad field is corrected.
        {"0", "13", "0", "70000", SerialEntryField::Day, "1"},
        {"5", "13", "0", "70000", SerialEntryField::Month, "12"},
    };
    for (const Case& c : corrections) {
        SCOPED_TRACE(std::string(c.day) + "." + c.month + "." + c.year + " #" + c.number);
        const SerialEntryCheck check = CheckSerialEntry(c.day, c.month, c.year, c.number);
        // A failure here returns from the whole test, so Field and Correction are only compared
        // when a correction was reported.
        ASSERT_EQ(check.Result, Outcome::Corrected);
        EXPECT_EQ(check.Field, c.field);
        EXPECT_EQ(check.Correction, c.correction);
    }

    // Each round leaves one field empty and fills the other three with values that would each need
    // correcting, so Incomplete must come before any correction.
    for (const char* empty : {"day", "month", "year", "number"}) {
        SCOPED_TRACE(empty);
        const std::string_view d = std::string_view(empty) == "day" ? "" : "0";  // bad values must not matter
        const std::string_view m = std::string_view(empty) == "month" ? "" : "13";
        const std::string_view y = std::string_view(empty) == "year" ? "" : "0";
        const std::string_view n = std::string_view(empty) == "number" ? "" : "x";
        EXPECT_EQ(CheckSerialEntry(d, m, y, n).Result, Outcome::Incomplete);
    }

    // The year 2014 passes as it is. A leading plus sign is taken on the number, and 65535 is its
    // top.
    const SerialEntryCheck valid = CheckSerialEntry("1", "12", "2014", "+65535");
    ASSERT_EQ(valid.Result, Outcome::Valid);
    EXPECT_EQ(valid.Day, 1u);
    EXPECT_EQ(valid.Month, 12u);
    EXPECT_EQ(valid.Year, 2014);
    EXPECT_EQ(valid.Number, 65535u);
    // Each correction is itself valid, so a second check gets past it.
    EXPECT_EQ(CheckSerialEntry("31", "12", "2015", "0").Result, Outcome::Valid);
}

TEST(SerialNumber, DecodesWellFormedNumbersAndShowsDashesForTheRest)
{
    // With these sizes, index 10 is the last model and 15 the last line. A field pointing one past
    // either end shows a dash.
    std::vector<std::string> models(11), lines(16);
    models[10] = "BS2-12";
    lines[15] = "Line P";
    lines[2] = "Line C";

    // The digits 0x00A pick models[10] and 0x00F picks lines[15]. The final 9 is not the check
    // digit these digits give (their sum 71 modulo 16 is 7), yet every part shows.
    SerialNumberView view = DescribeSerialNumber("00A00F0DC1A00649", models, lines);
    EXPECT_EQ(view.Model, "BS2-12");
    EXPECT_EQ(view.Line, "Line P");
    EXPECT_EQ(view.Date, "13.12.2026");
    EXPECT_EQ(view.Number, "100");
    // Lower-case digits read too; the check digit is ignored.
    view = DescribeSerialNumber("00a0020dc1affffe", models, lines);
    EXPECT_EQ(view.Line, "Line C");
    EXPECT_EQ(view.Number, "65535");

    // A number as text, with the four texts its view should show; "-" marks any part that cannot
    // be shown.
    struct Case {
        const char* text;
        const char *model, *line, *date, *number;
    };
    // The first five are not 16 hex digits and lose every part. The rest are well formed, and a
    // bad day or month blanks only the date while the other parts still show.
    const Case cases[] = {
        {"", "-", "-", "-", "-"},
        {"TSL0000000000001", "-", "-", "-", "-"},        // not hexadecimal
        {"00A00F0DC1A0064", "-", "-", "-", "-"},         // one short
        {"00A00F0DC1A006411", "-", "-", "-", "-"},       // one long
        {"00A00F0DC1A 0641", "-", "-", "-", "-"},
        {"00B0100DC1A00640", "-", "-", "13.12.2026", "100"},  // model 11, line 16 beyond the lists
        {"00A00F00C1A00640", "BS2-12", "Line P", "-", "100"},  // day 0
        {"00A00F20C1A00640", "BS2-12", "Line P", "-", "100"},  // day 32
        {"00A00F0D01A00640", "BS2-12", "Line P", "-", "100"},  // month 0
        {"00A00F0DD1A00640", "BS2-12", "Line P", "-", "100"},  // month 13
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        view = DescribeSerialNumber(c.text, models, lines);
        EXPECT_EQ(view.Model, c.model);
        EXPECT_EQ(view.Line, c.line);
        EXPECT_EQ(view.Date, c.date);
        EXPECT_EQ(view.Number, c.number);
    }
    // With empty lists even model 0 lies past the end, so it shows a dash.
    EXPECT_EQ(DescribeSerialNumber("0000000110F00000", {}, {}).Model, "-");

    // What is composed decodes to the same parts.
    models.assign(4096, "");
    // 4096 entries cover every three-digit model, up to 0xFFF = 4095, so 0xABC is in range.
    models[0xABC] = "last";
    view = DescribeSerialNumber(ComposeSerialNumber(0xABC, 2, 29, 2, 2028, 4711), models, lines);
    EXPECT_EQ(view.Model, "last");
    EXPECT_EQ(view.Line, "Line C");
    // Day and month are written without leading zeros, so February shows as 2.
    EXPECT_EQ(view.Date, "29.2.2028");
    EXPECT_EQ(view.Number, "4711");
}

TEST(SerialNumber, ItemListsByNumber)
{
    // One item file as text lines, with the list it should give.
    struct Case {
        const char* name;
        TextLines file;
        std::vector<std::string> items;
    };
    // The list is one longer than the largest number kept, with empty strings in the gaps, so 0, 1
    // and 5 give six items. A number is kept only if it lies from 0 to 4095.
    const Case cases[] = {
        {"numbers 0, 1 and 5 give six items", {"0 = \"A\";", "1=\"B\"", " 5 = \"F\";"}, {"A", "B", "", "", "", "F"}},
        {"a later line wins", {"1 = \"B\"", "1 = \"B2\""}, {"", "B2"}},
        {"no number before = names item 0", {"0 = \"A\"", "x = \"X\""}, {"X"}},
        {"no = names item 0", {"1 = \"B\"", "\"Plain\""}, {"Plain", "B"}},
        {"blank lines are skipped", {"0 = \"A\"", "", "   "}, {"A"}},
        {"negative and too large numbers are skipped", {"-1 = \"N\"", "4096 = \"Big\"", "99999999999 = \"Huge\"", "2 = \"C\""},
         {"", "", "C"}},
        {"the largest number that fits", {"4095 = \"Last\""}, {}},
        {"an empty file gives one empty item", {}, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> items = ReadSerialItemList(c.file);
        // An empty expectation stands for the 4095 case, which must give 4096 items with only the
        // last one named.
        if (c.items.empty()) {
            ASSERT_EQ(items.size(), 4096u);
            EXPECT_EQ(items.back(), "Last");
        } else {
            EXPECT_EQ(items, c.items);
        }
    }
}
