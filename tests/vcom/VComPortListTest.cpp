/*
 * Tests how ports are listed. ParseVirtualPorts reads the environment entries, PortNameLess orders
 * names, and _GetVCOMDevices fills a caller's table of VComDeviceInfo records. The fixture makes a
 * temporary directory and hands its "sys" subdirectory to VComSetSysfsRootForTesting, so the
 * listing walks a fake sysfs. TearDown passes nullptr to reset that root. Virtual port paths are
 * empty files in the same directory, so a test decides whether each path exists. The listed
 * virtual ports follow their order in the variable and come before the USB ttys, which are sorted
 * by name.
 */
#include "vcom/VComLink.h"
#include "vcom/VComPortList.h"

#include "vcom/TempDir.h"
#include "vcom/VirtualPortsEnv.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Narrows each UTF-16 unit to char and stops at the first zero. The names used here are ASCII, so
// nothing is lost; a name with no zero is read to the end of the array.
std::string Name(const VComDeviceInfo& record)
{
    std::string name;
    for (char16_t c : record.PortName) {
        if (c == 0)
            break;
        name.push_back(static_cast<char>(c));
    }
    return name;
}

// Listing against an empty fake sysfs, so only virtual ports show.
class VComListingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty path means the temporary directory could not be created.
        ASSERT_FALSE(m_dir.path().empty());
        fs::create_directories(m_dir.path() / "sys");
        VComSetSysfsRootForTesting((m_dir / "sys").c_str());
    }
    void TearDown() override { VComSetSysfsRootForTesting(nullptr); }

    std::string Existing(const std::string& name)
    {
        // The file exists so that the listing, which drops virtual ports whose path is missing,
        // will show the port.
        TempDir::WriteFile(m_dir.path() / name, "");
        return m_dir / name;
    }

    TempDir m_dir;
    VirtualPortsEnv m_env{""};
};

TEST(VirtualPortsParse, KeepsWellFormedEntriesInOrder)
{
    // Only vsim0 and vsim1 are valid. The rest have an empty entry, no '=', an empty or overlong
    // name, an empty path, IDs that are not exactly four hex digits, a missing ID, a trailing
    // colon, or a space in the name. vsim1 shows that the IDs are the last two colon fields, so
    // the path may contain colons, and that lowercase hex is read.
    const auto ports = ParseVirtualPorts(
        "vsim0=/tmp/x/drive0:1A2B:00C4;;"
        "noequals;=/tmp/a:0001:0002;toolongname=/tmp/a:0001:0002;v1=:0001:0002;"
        "v2=/tmp/a:001:0002;v3=/tmp/a:00011:0002;v4=/tmp/a:xyzw:0002;v5=/tmp/a:0001;"
        "v6=/tmp/a:0001:0002:;v 7=/tmp/a:0001:0002;"
        "vsim1=/tmp/with:colon:abcd:EF01;");
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(ports[0].name, "vsim0");
    EXPECT_EQ(ports[0].path, "/tmp/x/drive0");
    EXPECT_EQ(ports[0].vendorId, 0x1A2Bu);
    EXPECT_EQ(ports[0].productId, 0x00C4u);
    EXPECT_EQ(ports[1].name, "vsim1");
    EXPECT_EQ(ports[1].path, "/tmp/with:colon");
    EXPECT_EQ(ports[1].vendorId, 0xABCDu);
    EXPECT_EQ(ports[1].productId, 0xEF01u);
}

TEST_F(VComListingTest, ListsVirtualPortsWhilePathExists)
{
    // vb's path exists and va's does not, and "broken" has no '='. abcdefghi is nine characters
    // long, which fits the record with its terminator at index 9.
    m_env.Set("vb=" + Existing("b") + ":0001:0002;va=" + (m_dir / "missing") + ":0003:0004;"
              "broken;abcdefghi=" + Existing("c") + ":FFFF:0000");
    VComDeviceInfo records[VComMaxDevices];
    // Starting at -1 shows that the call writes the count.
    int32_t count = -1;
    EXPECT_NE(_GetVCOMDevices(records, &count), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(Name(records[0]), "vb");
    EXPECT_EQ(records[0].VendorId, 1u);
    EXPECT_EQ(records[0].ProductId, 2u);
    EXPECT_EQ(Name(records[1]), "abcdefghi");
    EXPECT_EQ(records[1].PortName[9], 0);
    EXPECT_EQ(records[1].VendorId, 0xFFFFu);

    // The missing one shows up once its path exists.
    Existing("missing");
    EXPECT_NE(_GetVCOMDevices(records, &count), 0);
    ASSERT_EQ(count, 3);
    // Once its path exists, va appears between vb and abcdefghi, because records follow the order
    // in the variable and not the order of the names.
    EXPECT_EQ(Name(records[1]), "va");
}

TEST_F(VComListingTest, NeverWritesMoreThanTwentyRecords)
{
    std::string value;
    // Twenty-five entries, all with existing paths, are more than the table holds.
    for (int i = 0; i < 25; ++i)
        value += "v" + std::to_string(i) + "=" + Existing("p" + std::to_string(i)) + ":0001:0002;";
    m_env.Set(value);

    VComDeviceInfo records[VComMaxDevices + 1];
    // The extra record is filled with 0x5A, and any byte changed there means the call wrote past
    // VComMaxDevices.
    std::memset(records, 0x5A, sizeof records);
    int32_t count = 0;
    _GetVCOMDevices(records, &count);
    EXPECT_EQ(count, VComMaxDevices);
    EXPECT_EQ(Name(records[0]), "v0");
    EXPECT_EQ(Name(records[19]), "v19");
    const auto* guard = reinterpret_cast<const unsigned char*>(&records[VComMaxDevices]);
    for (std::size_t i = 0; i < sizeof(VComDeviceInfo); ++i)
        ASSERT_EQ(guard[i], 0x5A) << "byte " << i << " beyond the caller's table";

    // A null count pointer fails. A null table fails too, and sets the count to 0.
    EXPECT_EQ(_GetVCOMDevices(records, nullptr), 0);
    count = 7;
    EXPECT_EQ(_GetVCOMDevices(nullptr, &count), 0);
    EXPECT_EQ(count, 0);
}

// A fake sysfs: class/tty/<name>/device links into a device tree where the
// USB device directory holds idVendor and idProduct.
TEST_F(VComListingTest, SysfsWalkFindsUsbParentsOfTtys)
{
    // Only vsim0, ttyACM0 and ttyUSB0 should be listed. The USB IDs are found by climbing from the
    // tty's device directory to the nearest parent holding idVendor: two levels for ttyUSB0 and
    // one for ttyACM0.
    const fs::path sys = m_dir.path() / "sys";
    const fs::path usb1 = sys / "devices/pci0000:00/0000:00:14.0/usb1";
    auto addTty = [&](const std::string& name, const fs::path& device) {
        fs::create_directories(device);
        fs::create_directories(sys / "class/tty" / name);
        fs::create_directory_symlink(device, sys / "class/tty" / name / "device");
    };
    // usb-serial: the tty's device is the port below the interface.
    TempDir::WriteFile(usb1 / "1-1/idVendor", "0403\n");
    TempDir::WriteFile(usb1 / "1-1/idProduct", "6001\n");
    addTty("ttyUSB0", usb1 / "1-1/1-1:1.0/ttyUSB0");
    // CDC ACM: the tty's device is the interface itself.
    TempDir::WriteFile(usb1 / "1-2/idVendor", "1a2b\n");
    TempDir::WriteFile(usb1 / "1-2/idProduct", "00c4\n");
    addTty("ttyACM0", usb1 / "1-2/1-2:1.0");
    // Too long for the record's name.
    addTty("ttyUSBlong10", usb1 / "1-1/1-1:1.1/ttyUSBlong10");
    // Unreadable IDs.
    TempDir::WriteFile(usb1 / "1-3/idVendor", "zz\n");
    TempDir::WriteFile(usb1 / "1-3/idProduct", "0001\n");
    addTty("ttyACM1", usb1 / "1-3/1-3:1.0");
    // IDs in a FIFO, which a blocking open would wait on for ever.
    TempDir::WriteFile(usb1 / "1-4/idVendor", "1a2b\n");
    fs::create_directories(usb1 / "1-4");
    // The FIFO replaces the idProduct file, so a listing that opened it blocking would hang this
    // test.
    ASSERT_EQ(::mkfifo((usb1 / "1-4/idProduct").c_str(), 0600), 0);
    addTty("ttyACM2", usb1 / "1-4/1-4:1.0");
    // Not on USB, and a tty without a device.
    addTty("ttyS0", sys / "devices/platform/serial8250");
    fs::create_directories(sys / "class/tty/tty0");

    m_env.Set("vsim0=" + Existing("drive") + ":0001:0002");
    VComDeviceInfo records[VComMaxDevices];
    int32_t count = 0;
    _GetVCOMDevices(records, &count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(Name(records[0]), "vsim0");
    EXPECT_EQ(Name(records[1]), "ttyACM0");
    EXPECT_EQ(records[1].VendorId, 0x1A2Bu);
    EXPECT_EQ(records[1].ProductId, 0x00C4u);
    EXPECT_EQ(Name(records[2]), "ttyUSB0");
    EXPECT_EQ(records[2].VendorId, 0x0403u);
    EXPECT_EQ(records[2].ProductId, 0x6001u);
}

// The kernel numbers ports without leading zeros: ttyACM10 after ttyACM9.
TEST_F(VComListingTest, UsbPortsAreListedInNaturalOrder)
{
    const fs::path sys = m_dir.path() / "sys";
    // All six ttys hang below one USB device, so they differ only in name.
    const fs::path usb = sys / "devices/usb1/1-1";
    TempDir::WriteFile(usb / "idVendor", "1a2b\n");
    TempDir::WriteFile(usb / "idProduct", "00c4\n");
    for (const char* name : {"ttyACM10", "ttyUSB0", "ttyACM2", "ttyACM1", "ttyACM100", "ttyACM9"}) {
        fs::create_directories(usb / "1-1:1.0" / name);
        fs::create_directories(sys / "class/tty" / name);
        fs::create_directory_symlink(usb / "1-1:1.0" / name, sys / "class/tty" / name / "device");
    }
    VComDeviceInfo records[VComMaxDevices];
    int32_t count = 0;
    _GetVCOMDevices(records, &count);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(Name(records[i]));
    EXPECT_EQ(names, (std::vector<std::string>{"ttyACM1", "ttyACM2", "ttyACM9", "ttyACM10", "ttyACM100", "ttyUSB0"}));
}

TEST(PortNameOrder, DigitRunsCompareAsNumbers)
{
    struct Case {
        const char* before;
        const char* after;
    };
    // Digit runs compare by value, and a shorter name comes before a longer one. A digit sorts
    // before a letter. For equal values, more leading zeros come first ("ttyS01" before "ttyS1"),
    // but a larger value still wins ("ttyS1" before "ttyS02"). The last pair has runs too long for
    // a 64-bit integer.
    for (const Case& c : {Case{"ttyACM2", "ttyACM10"}, Case{"ttyACM9", "ttyACM10"}, Case{"ttyACM", "ttyACM0"},
                          Case{"ttyACM10", "ttyUSB0"}, Case{"ttyS01", "ttyS1"}, Case{"ttyS1", "ttyS02"},
                          Case{"a1b2", "a1b10"}, Case{"a2", "a10x"}, Case{"1", "a"},
                          Case{"p99999999999999999999", "p100000000000000000000"}}) {
        SCOPED_TRACE(std::string(c.before) + " < " + c.after);
        EXPECT_TRUE(PortNameLess(c.before, c.after));
        EXPECT_FALSE(PortNameLess(c.after, c.before));
    }
    // The order is irreflexive, so a name is never less than itself.
    EXPECT_FALSE(PortNameLess("ttyACM2", "ttyACM2"));
    // A strict order that sorts a mixed list the same whatever its start.
    std::vector<std::string> names{"v10", "v1", "v01", "v2", "v", "w0", "v001", "v1a", "v1b"};
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return PortNameLess(a, b); });
    // v001, v01 and v1 share the value 1 and sort by falling count of leading zeros.
    EXPECT_EQ(names, (std::vector<std::string>{"v", "v001", "v01", "v1", "v1a", "v1b", "v2", "v10", "w0"}));
}

}  // namespace
