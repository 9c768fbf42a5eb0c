// The motor type file and the device register file, read from text.
#include <gtest/gtest.h>

#include "tools/BEMFfiles.h"

using namespace BEMFreg;

namespace {
std::vector<std::pair<uint32_t, uint32_t>> Objects(const BEMFregisters& registers)
{
    std::vector<std::pair<uint32_t, uint32_t>> objects;
    for (const BEMFregister& reg : registers)
        objects.emplace_back(reg.index, reg.subIndex);
    return objects;
}

const char* const StandardSection = "[VID/PID=1A2B/00C4]\n"
                                    "KVAL_HOLD 2200.01\n"
                                    "KVAL_ACC 2200.02\n"
                                    "KVAL_DEC 2200.03\n"
                                    "KVAL_RUN 2200.04\n"
                                    "INT_SPEED 2200.05\n"
                                    "ST_SLP 2200.06\n"
                                    "FN_SLP_ACC 2200.07\n"
                                    "FN_SLP_DEC 2200.08\n"
                                    "[End]\n";
}  // namespace

TEST(MotorTypeFile, BlocksNamesAndKeys)
{
    const MTlist types = ReadMotorTypes(SplitLines(
        "; motor types\n"
        "ke = 9 outside any block\n"
        "[MotorType:   Nema 17 small   ]\n"
        "ke = 0.024\n"
        "LM = 3.2\n"
        "rm=1.65\n"
        "[END]\n"
        "[motortype: Bike 23]\n"       // 'ke' in the name: a ke line,
        "Ke = 0.05\n"                  // which the later line overrides
        "rm = 0.9\n"
        "[end]\n"
        "[MotorType: Open\n"           // no ']': empty name
        "lm 1\n"
        "[End] ke = 7\n"));            // the end line is not searched
    ASSERT_EQ(types.size(), 3u);
    EXPECT_EQ(types[0].name, "Nema 17 small");
    EXPECT_EQ(types[0].ke, "= 0.024");
    EXPECT_EQ(types[0].lm, "= 3.2");
    EXPECT_EQ(types[0].rm, "=1.65");
    EXPECT_EQ(types[1].name, "Bike 23");
    EXPECT_EQ(types[1].ke, "= 0.05");
    EXPECT_EQ(types[1].lm, "");
    EXPECT_EQ(types[1].rm, "= 0.9");
    EXPECT_EQ(types[2].name, "");
    EXPECT_EQ(types[2].ke, "");
    EXPECT_EQ(types[2].lm, "1");
}

TEST(MotorTypeFile, KeptToTheLimitAndNeverPastTheEnd)
{
    std::string text;
    for (int i = 1; i <= 130; ++i)
        text += "[MotorType: M" + std::to_string(i) + "]\nke " + std::to_string(i) + "\n[End]\n";
    const MTlist types = ReadMotorTypes(SplitLines(text));
    ASSERT_EQ(types.size(), 128u);
    EXPECT_EQ(types[127].name, "M128");
    EXPECT_EQ(types[127].ke, "128");

    // A block the file ends inside is no motor type; a header inside a
    // block is an ordinary line of that block.
    const MTlist open = ReadMotorTypes(SplitLines("[MotorType: A]\n[MotorType: B]\nrm 2\n[End]\n[MotorType: C]\nke 1\n"));
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].name, "A");
    EXPECT_EQ(open[0].rm, "2");
    EXPECT_TRUE(ReadMotorTypes({}).empty());
}

TEST(DeviceRegisterFile, ReadsTheConnectedDrivesSection)
{
    BEMFregisters registers{};
    const std::string text = std::string("[VID/PID=1A2B/0110]\nKVAL_HOLD 3000.01\n[End]\n") + StandardSection;
    ASSERT_EQ(ReadRegisterObjects(SplitLines(text), 0x1A2B, 0xC4, registers), DeviceSection::Read);
    EXPECT_EQ(Objects(registers), (std::vector<std::pair<uint32_t, uint32_t>>{
                                      {0x2200, 1}, {0x2200, 2}, {0x2200, 3}, {0x2200, 4},
                                      {0x2200, 5}, {0x2200, 6}, {0x2200, 7}, {0x2200, 8}}));
    ASSERT_EQ(ReadRegisterObjects(SplitLines(text), 0x1A2B, 0x110, registers), DeviceSection::Read);
    EXPECT_EQ(registers[KVAL_HOLD].index, 0x3000u);
    EXPECT_EQ(registers[KVAL_ACC].index, 0u);  // zeroed, not named in that section
    EXPECT_EQ(ReadRegisterObjects(SplitLines(text), 0x1A2B, 0x111, registers), DeviceSection::Missing);
}

TEST(DeviceRegisterFile, HeaderAndEndLines)
{
    EXPECT_EQ(DeviceSectionHeader(0x1A, 0x2B), "[VID/PID=001A/002B]");
    EXPECT_EQ(DeviceSectionHeader(0x12345, 0x2B), "[VID/PID=12345/002B]");
    BEMFregisters registers{};
    // Hexadecimal digits in the header are upper-case.
    EXPECT_EQ(ReadRegisterObjects(SplitLines("[VID/PID=001a/002b]\nKVAL_HOLD 2200.01\n[End]\n"), 0x1A, 0x2B, registers),
              DeviceSection::Missing);
    EXPECT_EQ(ReadRegisterObjects(SplitLines("x [VID/PID=001A/002B] y\nKVAL_HOLD 2200.01\n[END]\nKVAL_ACC 2200.02\n"),
                                  0x1A, 0x2B, registers),
              DeviceSection::Read);
    EXPECT_EQ(registers[KVAL_HOLD].index, 0x2200u);
    EXPECT_EQ(registers[KVAL_ACC].index, 0u);  // after the end line

    // A header that also holds the end marker ends at once.
    registers[ST_SLP].index = 0x1234;
    EXPECT_EQ(ReadRegisterObjects(SplitLines("[VID/PID=001A/002B][end]\nKVAL_HOLD 2200.01\n[End]\n"), 0x1A, 0x2B,
                                  registers),
              DeviceSection::Read);
    for (const BEMFregister& reg : registers)
        EXPECT_EQ(reg.index, 0u);

    // No end line: reported, nothing read.
    EXPECT_EQ(ReadRegisterObjects(SplitLines("[VID/PID=001A/002B]\nKVAL_HOLD 2200.01\n"), 0x1A, 0x2B, registers),
              DeviceSection::Unterminated);
    EXPECT_EQ(registers[KVAL_HOLD].index, 0u);
}

TEST(DeviceRegisterFile, RegisterLineForms)
{
    struct Case {
        const char* line;
        BEMFreg::Id id;
        uint32_t index;
        uint32_t subIndex;
    };
    const Case cases[] = {
        {"KVAL_HOLD  2009.01", KVAL_HOLD, 0x200, 0x01},  // two blanks: the blank and three characters
        {"KVAL_HOLD 60.01", KVAL_HOLD, 0x60, 0x01},
        {"KVAL_HOLD 2a0f.1c", KVAL_HOLD, 0x2A0F, 0x1C},
        {"KVAL_HOLD 22005.0", KVAL_HOLD, 0x2200, 0x00},  // four digits at most; the subindex follows the '.'
        {"KVAL_HOLD zz.01", KVAL_HOLD, 0x1111, 0x01},     // unreadable index keeps the field
        {"KVAL_HOLD 2200", KVAL_HOLD, 0x2200, 0x11},      // no '.': subindex kept
        {"ST_SLP 2200.06 ; FN_SLP_DEC", FN_SLP_DEC, 0x2200, 0x06},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        BEMFregisters registers{};
        const std::string text = std::string("[VID/PID=1A2B/00C4]\n") + BEMFregisterNames[c.id] + " 1111.11\n" +
                                 c.line + "\n[End]\n";
        ASSERT_EQ(ReadRegisterObjects(SplitLines(text), 0x1A2B, 0xC4, registers), DeviceSection::Read);
        EXPECT_EQ(registers[c.id].index, c.index);
        EXPECT_EQ(registers[c.id].subIndex, c.subIndex);
    }
    // One line naming two registers gives both its object.
    BEMFregisters registers{};
    ReadRegisterObjects(SplitLines("[VID/PID=1A2B/00C4]\nKVAL_ACC 2200.02 KVAL_DEC\n[End]\n"), 0x1A2B, 0xC4,
                        registers);
    EXPECT_EQ(Objects(registers)[KVAL_ACC], std::make_pair(0x2200u, 0x02u));
    EXPECT_EQ(Objects(registers)[KVAL_DEC], std::make_pair(0x2200u, 0x02u));
}
