// What a section header names, and the list of objects a file's headers give.
#include "od/EdsSections.h"

#include <gtest/gtest.h>

// The common forms go through the EDS reader in its own test; these are
// the borders of the rule.
TEST(EdsSections, HeaderForms)
{
    struct Case {
        const char* line;
        bool isObject;
        uint16_t index;
        uint8_t subIndex;
    };
    const Case cases[] = {
        {"[1018]", true, 0x1018, 0},
        {"[1018sub2]", true, 0x1018, 2},
        {"[1018sub2] ; comment", true, 0x1018, 2},
        {"[ 060]", true, 0x0060, 0},
        // No "0x" prefix: the index is the digits before the "x".
        {"[0x60]", true, 0x0000, 0},
        {"[0x60sub1]", true, 0x0000, 1},
        {"[12G4]", true, 0x0012, 0},
        {"[FileInfo]", false, 0, 0},
        {"[1000Value]", false, 0, 0},
        {"[1018 sub2]", false, 0, 0},  // "sub" at the seventh character
        {"[101]", false, 0, 0},
        {"[1]18]", false, 0, 0},       // the first "]" comes earlier
        {"[subAsub1]", false, 0, 0},   // the first "sub" comes earlier
        {"[xy12]", false, 0, 0},       // no digit: names no object
        {"[1018sub]", false, 0, 0},
        {"[1018subx]", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ObjectAddress address{0x7777, 0x77};
        ASSERT_EQ(ReadObjectSectionHeader(c.line, address), c.isObject);
        if (c.isObject) {
            EXPECT_EQ(address, (ObjectAddress{c.index, c.subIndex}));
        }
    }
}

TEST(EdsSections, ListsEachObjectOnceAtItsFirstHeader)
{
    const TextLines lines = {
        "[FileInfo]", "FileName=x.eds", "[1018]", "ObjectType=0x9", "[1018sub0]", "DataType=0x0005",
        "[1018sub1]", "[1018SUB2]", "[6040]", "[1018sub3]", "[1018sub4]", "[1018sub1]", "[Comments]",
        "[6040sub0]", "[2000]",
    };
    const std::vector<ObjectAddress> expected = {
        {0x1018, 0}, {0x1018, 1}, {0x1018, 2}, {0x6040, 0}, {0x1018, 3}, {0x1018, 4}, {0x2000, 0},
    };
    EXPECT_EQ(ListObjectSections(lines), expected);
    EXPECT_TRUE(ListObjectSections(TextLines{"[FileInfo]", "FileName=x.eds", "[DeviceInfo]"}).empty());
    EXPECT_TRUE(ListObjectSections(TextLines{}).empty());
}
