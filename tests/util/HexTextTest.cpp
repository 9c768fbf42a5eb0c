// The one hexadecimal reader of grid cells, ID lines and EDS numbers.
#include <gtest/gtest.h>

#include "util/HexText.h"

// Like a width-limited hex scan: leading blanks are skipped, a "0x" prefix uses up part of the
// width (so "0X1A2B" at width 4 reads 0x1A), and reading stops at the first non-hex character.
TEST(HexText, ScanHexFieldReadsAsAFixedWidthScan)
{
    struct Case {
        const char* text;
        int width;
        bool read;
        uint32_t value;
    };
    const Case cases[] = {
        {"6040", 4, true, 0x6040},  {"  6040", 4, true, 0x6040}, {"60401", 4, true, 0x6040},
        {"ff", 2, true, 0xFF},      {"0x10", 4, true, 0x10},     {"0X1A2B", 4, true, 0x1A},  // the prefix counts
        {"0x", 4, true, 0},         {"", 4, false, 0},           {"xyz", 4, false, 0},
        {"-1", 4, false, 0},        {"1g", 2, true, 1},          {"00", 2, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // 0xDEAD shows that a failed read leaves the value as it was.
        uint32_t value = 0xDEAD;
        EXPECT_EQ(ScanHexField(c.text, c.width, value), c.read);
        EXPECT_EQ(value, c.read ? c.value : 0xDEADu);
    }
}

TEST(HexText, ReadHexDigitsTakesAtMostTheGivenDigitsAndNoPrefix)
{
    uint64_t value = 7;
    // The leading blank is skipped, then only 2 digits are read, so " 1FF" gives 0x1F.
    EXPECT_TRUE(ReadHexDigits(" 1FF", 2, value));
    EXPECT_EQ(value, 0x1Fu);
    EXPECT_TRUE(ReadHexDigits("0x10", 4, value));
    EXPECT_EQ(value, 0u);  // "0", then the "x" ends the digits
    // Sixteen digits fill all 64 bits without overflow.
    EXPECT_TRUE(ReadHexDigits("ffffffffffffffff", 16, value));
    EXPECT_EQ(value, ~uint64_t{0});
    EXPECT_FALSE(ReadHexDigits("", 4, value));
    // A failed read leaves the previous value in place.
    EXPECT_EQ(value, ~uint64_t{0});
}
