/*
 * Builds the port list the link library reports and resolves port names to paths. ListVComPorts
 * puts the environment's virtual ports whose path exists first, then USB ttys found through
 * libudev, with a walk of /sys/class/tty as fallback; a test root set through
 * VComSetSysfsRootForTesting forces the walk under that root instead. The root is state shared
 * between threads, guarded by a mutex and copied before use. PortNameLess gives both USB listings
 * their natural name order. LookBehindPath snapshots a path's own entry and the node it leads to,
 * so two snapshots can be compared for a replug.
 */
#include "vcom/VComPortList.h"

#include "vcom/VComLink.h"
#include "util/TextLines.h"

#include <dirent.h>
#include <libudev.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string_view>

namespace fs = std::filesystem;

namespace {

// Guards sysfsRootForTesting; an empty root means the real /sys and libudev.
std::mutex sysfsRootMutex;
std::string sysfsRootForTesting;

// Rejects names that cannot fill a VComDeviceInfo record, or that hold a space, control or
// non-ASCII byte, '/', or the variable's separators ';' and '='. For example "ttyUSB10" (8 bytes)
// passes and "ttyACM1000" (10 bytes) fails.
bool IsPlainName(std::string_view name)
{
    if (name.empty() || name.size() > VComMaxPortNameLength)
        return false;
    for (char c : name) {
        if (c <= ' ' || c > '~' || c == '/' || c == ';' || c == '=')
            return false;
    }
    return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// -1, 0 or 1 as a's digit run starting at `i` is below, equal to or above
// b's starting at `j`; both indices move past their runs. Leading zeros do
// not count, and no run is converted, so a run of any length compares.
int CompareDigitRuns(std::string_view a, size_t& i, std::string_view b, size_t& j)
{
    // Skips leading zeros but keeps a run's last digit, so "007" yields "7" and "000" yields "0".
    auto run = [](std::string_view text, size_t& at) {
        while (at < text.size() && text[at] == '0' && at + 1 < text.size() && IsDigit(text[at + 1]))
            ++at;
        const size_t begin = at;
        while (at < text.size() && IsDigit(text[at]))
            ++at;
        return text.substr(begin, at - begin);
    };
    const std::string_view x = run(a, i), y = run(b, j);
    // With leading zeros gone, the longer run is the larger number: "10" against "2" gives 1. Runs
    // of equal length compare correctly by their bytes.
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    const int order = x.compare(y);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

std::optional<uint32_t> ParseHexId(std::string_view text)
{
    // Exactly four characters, so "ff" and "000ff" are refused.
    if (text.size() != 4)
        return std::nullopt;
    uint32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // The end check refuses any digits followed by a non-hex byte, such as "12g4", which
    // from_chars stops at 'g'.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// sysfs writes IDs as four hex digits and a newline.
std::optional<uint32_t> ReadHexAttribute(const fs::path& file)
{
    std::string text;
    if (!LoadTextFile(file.string(), text))
        return std::nullopt;
    // Only the first line counts, trimmed of its newline.
    const TextLines lines = SplitLines(text);
    if (lines.empty())
        return std::nullopt;
    return ParseHexId(Trim(lines.front()));
}

bool PathExists(const std::string& path)
{
    struct stat info;
    // stat follows links, so a virtual port whose path is a dangling link is not listed.
    return ::stat(path.c_str(), &info) == 0;
}

// Walks from each tty's device upward to the directory of its USB device,
// the first one that holds idVendor and idProduct.
std::vector<VComPortEntry> ListUsbPortsFromSysfs(const fs::path& root)
{
    // Every filesystem call takes `error`, so a missing class folder or a broken entry yields
    // fewer ports instead of an exception.
    std::vector<VComPortEntry> ports;
    std::error_code error;
    const fs::path ttyClass = root / "class" / "tty";
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(ttyClass, error))
        entries.push_back(entry.path());
    std::sort(entries.begin(), entries.end(), [](const fs::path& a, const fs::path& b) {
        return PortNameLess(a.filename().string(), b.filename().string());
    });

    // Canonical, so it compares equal to the canonical device directories even when `root` is
    // relative or passes through a link.
    const fs::path canonicalRoot = fs::weakly_canonical(root, error);
    for (const fs::path& entry : entries) {
        const std::string name = entry.filename().string();
        if (!IsPlainName(name))
            continue;
        // A tty without a resolvable device link is skipped.
        fs::path dir = fs::canonical(entry / "device", error);
        if (error)
            continue;
        // Stops at the sysfs root, at the filesystem root or after 16 levels, so a tty with no USB
        // ancestor is dropped.
        for (int depth = 0; depth < 16 && !dir.empty(); ++depth) {
            if (dir == canonicalRoot || dir == dir.parent_path())
                break;
            if (fs::exists(dir / "idVendor", error) && fs::exists(dir / "idProduct", error)) {
                auto vendor = ReadHexAttribute(dir / "idVendor");
                auto product = ReadHexAttribute(dir / "idProduct");
                if (vendor && product)
                    ports.push_back({name, *vendor, *product});
                // The first directory holding both files decides: unreadable IDs drop the port
                // without looking further up.
                break;
            }
            dir = dir.parent_path();
        }
    }
    return ports;
}

std::optional<uint32_t> UdevHexAttribute(udev_device* device, const char* name)
{
    const char* value = udev_device_get_sysattr_value(device, name);
    if (value == nullptr)
        return std::nullopt;
    std::string_view text(value);
    // sysfs values end in a newline, which ParseHexId would refuse.
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.remove_suffix(1);
    return ParseHexId(text);
}

// The tty devices with a USB parent, through libudev. The list of ttys comes
// from the class folder itself, one readlink() each: udev's own enumeration
// reads every tty's attributes, and virtual terminals and consoles (most of
// the list, never USB) cost most of a listing that way. Nothing when neither
// libudev nor the folder can be used.
std::optional<std::vector<VComPortEntry>> ListUsbPortsFromUdev()
{
    // Opened before udev_new so that no context is made when sysfs is absent.
    DIR* ttyClass = ::opendir("/sys/class/tty");
    if (ttyClass == nullptr)
        return std::nullopt;
    udev* context = udev_new();
    if (context == nullptr) {
        ::closedir(ttyClass);
        return std::nullopt;
    }
    std::vector<VComPortEntry> ports;
    while (const dirent* entry = ::readdir(ttyClass)) {
        const std::string_view name = entry->d_name;
        // "." and ".." pass IsPlainName, so they are refused here.
        if (!IsPlainName(name) || name == "." || name == "..")
            continue;
        char target[PATH_MAX];
        // Entries that are not links fail readlink and are skipped. Targets under
        // /devices/virtual/ are dropped without making a udev device for them.
        const ssize_t length = ::readlinkat(::dirfd(ttyClass), entry->d_name, target, sizeof target - 1);
        if (length <= 0 || std::string_view(target, static_cast<size_t>(length)).find("/devices/virtual/") !=
                               std::string_view::npos)
            continue;
        const std::string syspath = "/sys/class/tty/" + std::string(name);
        udev_device* device = udev_device_new_from_syspath(context, syspath.c_str());
        if (device == nullptr)
            continue;
        // The parent is owned by `device` and freed with it.
        udev_device* usb = udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device");
        // A tty whose device has no USB ancestor is left out.
        if (usb != nullptr) {
            auto vendor = UdevHexAttribute(usb, "idVendor");
            auto product = UdevHexAttribute(usb, "idProduct");
            if (vendor && product)
                ports.push_back({std::string(name), *vendor, *product});
        }
        udev_device_unref(device);
    }
    ::closedir(ttyClass);
    udev_unref(context);
    // The order of the folder is the kernel's; the listing's is by name.
    std::sort(ports.begin(), ports.end(),
              [](const VComPortEntry& a, const VComPortEntry& b) { return PortNameLess(a.name, b.name); });
    return ports;
}

}  // namespace

void VComSetSysfsRootForTesting(const char* root)
{
    std::lock_guard lock(sysfsRootMutex);
    // nullptr clears the root, returning to the real tree.
    sysfsRootForTesting = root ? root : "";
}

std::string VComSysfsRootForTesting()
{
    std::lock_guard lock(sysfsRootMutex);
    return sysfsRootForTesting;
}

// Example "A=/p:x:00ff:0001" gives name "A", path "/p:x" and IDs 255 and 1. Items without '=' are
// skipped, and so are empty items such as those between ";;". Duplicate names are all kept.
std::vector<VComVirtualPort> ParseVirtualPorts(std::string_view text)
{
    std::vector<VComVirtualPort> ports;
    while (!text.empty()) {
        const std::size_t end = text.find(';');
        std::string_view item = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);

        // NAME=PATH:VID:PID, split from the right so a path may hold ':'.
        const std::size_t equals = item.find('=');
        if (equals == std::string_view::npos)
            continue;
        std::string_view name = item.substr(0, equals);
        std::string_view rest = item.substr(equals + 1);
        const std::size_t pidColon = rest.rfind(':');
        if (pidColon == std::string_view::npos)
            continue;
        // When pidColon is 0, the search looks only at position 0, which is pidColon itself; the
        // check below then rejects the item.
        const std::size_t vidColon = rest.rfind(':', pidColon == 0 ? 0 : pidColon - 1);
        if (vidColon == std::string_view::npos || vidColon >= pidColon)
            continue;
        std::string_view path = rest.substr(0, vidColon);
        auto vendor = ParseHexId(rest.substr(vidColon + 1, pidColon - vidColon - 1));
        auto product = ParseHexId(rest.substr(pidColon + 1));
        // The name is checked only after splitting, since its limits differ from the path's.
        if (!IsPlainName(name) || path.empty() || !vendor || !product)
            continue;
        ports.push_back({std::string(name), std::string(path), *vendor, *product});
    }
    return ports;
}

std::vector<VComVirtualPort> VirtualPortsFromEnvironment()
{
    // Read on every call, so a changed variable shows in the next listing.
    const char* text = std::getenv("TESSALINE_VIRTUAL_PORTS");
    return text ? ParseVirtualPorts(text) : std::vector<VComVirtualPort>();
}

std::vector<VComPortEntry> ListVComPorts()
{
    std::vector<VComPortEntry> ports;
    // Virtual ports keep the variable's order and are not sorted.
    for (const VComVirtualPort& port : VirtualPortsFromEnvironment()) {
        if (PathExists(port.path))
            ports.push_back({port.name, port.vendorId, port.productId});
    }

    std::string sysfsRoot;
    {
        std::lock_guard lock(sysfsRootMutex);
        // Copied so that the listing runs without holding the mutex.
        sysfsRoot = sysfsRootForTesting;
    }
    std::vector<VComPortEntry> usb;
    if (sysfsRoot.empty()) {
        auto fromUdev = ListUsbPortsFromUdev();
        // The sysfs walk is used only when libudev or the folder is unusable; an empty udev result
        // stands as it is.
        usb = fromUdev ? std::move(*fromUdev) : ListUsbPortsFromSysfs("/sys");
    } else {
        usb = ListUsbPortsFromSysfs(sysfsRoot);
    }
    ports.insert(ports.end(), usb.begin(), usb.end());
    return ports;
}

// ttyACM2 against ttyACM10: the runs "2" and "10" differ in length, giving true. ttyS01 against
// ttyS1: the runs tie, both names end, and the final byte compare puts "ttyS01" first because '0'
// < '1'.
bool PortNameLess(std::string_view a, std::string_view b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            if (const int order = CompareDigitRuns(a, i, b, j))
                return order < 0;
            continue;
        }
        const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[j]);
        if (x != y)
            return x < y;
        ++i;
        ++j;
    }
    // Exactly one name has bytes left; the one that ended sorts first, so "tty" comes before
    // "ttyS".
    if ((i < a.size()) != (j < b.size()))
        return j < b.size();  // the shorter name first
    return a < b;
}

bool VComEntryStamp::operator==(const VComEntryStamp& other) const
{
    // Birth times decide only when both stamps have one; otherwise change times do.
    if (birthGiven && other.birthGiven)
        return birthSeconds == other.birthSeconds && birthNanoseconds == other.birthNanoseconds;
    return changeSeconds == other.changeSeconds && changeNanoseconds == other.changeNanoseconds;
}

VComPathLook LookBehindPath(const std::string& path)
{
    VComPathLook look;
    struct statx entry;
    // AT_SYMLINK_NOFOLLOW makes the entry the link itself. On failure the look stays all absent.
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO | STATX_BTIME | STATX_CTIME,
                &entry) != 0)
        return look;
    look.entryPresent = true;
    // Built with makedev so a path that is not a link gives a node device in the same form as
    // st_dev.
    look.entryDevice = makedev(entry.stx_dev_major, entry.stx_dev_minor);
    look.entryInode = entry.stx_ino;
    if (entry.stx_mask & STATX_BTIME) {
        look.entryStamp.birthGiven = true;
        look.entryStamp.birthSeconds = entry.stx_btime.tv_sec;
        look.entryStamp.birthNanoseconds = entry.stx_btime.tv_nsec;
    }
    look.entryStamp.changeSeconds = entry.stx_ctime.tv_sec;
    look.entryStamp.changeNanoseconds = entry.stx_ctime.tv_nsec;
    // A path that is not a link is its own node.
    if (!S_ISLNK(entry.stx_mode)) {
        look.nodePresent = true;
        look.nodeDevice = look.entryDevice;
        look.nodeInode = look.entryInode;
        look.nodeDeviceNumber = S_ISCHR(entry.stx_mode) || S_ISBLK(entry.stx_mode)
                                    ? makedev(entry.stx_rdev_major, entry.stx_rdev_minor)
                                    : 0;
        return look;
    }
    char target[PATH_MAX];
    // readlink writes no NUL, so the target is taken by length.
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    if (length > 0)
        look.linkTarget.assign(target, static_cast<size_t>(length));
    struct stat node;
    // Follows the link; a dangling link leaves the entry present but the node absent.
    if (::stat(path.c_str(), &node) != 0)
        return look;
    look.nodePresent = true;
    look.nodeDevice = node.st_dev;
    look.nodeInode = node.st_ino;
    look.nodeDeviceNumber = S_ISCHR(node.st_mode) || S_ISBLK(node.st_mode) ? node.st_rdev : 0;
    return look;
}

std::string VComPortPath(std::string_view name)
{
    // Virtual names are checked first, so a virtual port hides a /dev node of the same name; its
    // path is not checked further.
    for (const VComVirtualPort& port : VirtualPortsFromEnvironment()) {
        if (port.name == name)
            return port.path;
    }
    // Keeps the name from reaching outside /dev.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos)
        return {};
    return "/dev/" + std::string(name);
}
