// The ports the link library lists: virtual ports from TESSALINE_VIRTUAL_PORTS
// and tty devices of USB devices. Used by _GetVCOMDevices, _Vorx_OpenCOM and
// the device watcher; safe to call from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Longest port name that fits a VComDeviceInfo record with its NUL.
constexpr std::size_t VComMaxPortNameLength = 9;

struct VComPortEntry {
    std::string name;
    uint32_t vendorId = 0;
    uint32_t productId = 0;
    bool operator==(const VComPortEntry&) const = default;
};

struct VComVirtualPort {
    std::string name;
    std::string path;
    uint32_t vendorId = 0;
    uint32_t productId = 0;
};

// Entries of the variable's text in their order; malformed ones (no '=',
// a name that is empty, too long or not plain ASCII, an empty path, IDs
// that are not four hex digits) are left out.
std::vector<VComVirtualPort> ParseVirtualPorts(std::string_view text);
std::vector<VComVirtualPort> VirtualPortsFromEnvironment();

// The virtual ports whose path exists, in the variable's order, then the
// USB tty devices in PortNameLess order. Not bounded: callers cut the list
// where they must.
std::vector<VComPortEntry> ListVComPorts();

// Port names in their natural order: runs of digits compare as numbers, so
// ttyACM2 comes before ttyACM10; names equal as numbers (ttyS01, ttyS1)
// fall back to their bytes, so no two different names tie.
bool PortNameLess(std::string_view a, std::string_view b);

// When a path's entry was made, as far as its file system tells. An entry
// made again may get the old one's inode number, but not its birth time, so
// where both stamps have one it alone decides: a renewed owner, mode or
// change time is the same entry. Where the file system keeps none (devpts,
// ext4 with 128-byte inodes, sysfs) the change time stands in, and a renewed
// owner or mode there passes for a new entry: a needless rescan rather than
// a missed replug. ext4 with 128-byte inodes keeps change times in whole
// seconds, though: there an entry made again within the same second, on a
// reused inode and with the same link target, looks the same and is missed.
struct VComEntryStamp {
    bool birthGiven = false;
    int64_t birthSeconds = 0;
    uint32_t birthNanoseconds = 0;
    int64_t changeSeconds = 0;
    uint32_t changeNanoseconds = 0;
    bool operator==(const VComEntryStamp& other) const;
};

// What lies behind a port's path at one moment: the path's own entry (a link
// or node made again is a new entry, even with the same name and target), a
// link's target, and the node the path leads to. Two looks that differ mean
// the port went away and came back, however quickly.
struct VComPathLook {
    bool entryPresent = false;
    uint64_t entryDevice = 0;
    uint64_t entryInode = 0;
    VComEntryStamp entryStamp;
    std::string linkTarget;  // empty unless the entry is a symbolic link
    bool nodePresent = false;
    uint64_t nodeDevice = 0;
    uint64_t nodeInode = 0;
    uint64_t nodeDeviceNumber = 0;  // of a device node; 0 otherwise
    bool operator==(const VComPathLook&) const = default;
};
VComPathLook LookBehindPath(const std::string& path);

// The path a port name opens: a virtual port's PATH, otherwise /dev/<name>.
// Empty for names that cannot be ports (empty, '/', "." or "..").
std::string VComPortPath(std::string_view name);
