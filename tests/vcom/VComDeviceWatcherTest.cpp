#include "vcom/VComLink.h"
#include "vcom/VComPortList.h"

#include "vcom/TempDir.h"
#include "vcom/VirtualPortsEnv.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// Readable looks in failures.
void PrintTo(const VComPathLook& look, std::ostream* out)
{
    auto time = [](int64_t seconds, uint32_t nanoseconds) {
        char text[40];
        std::snprintf(text, sizeof text, "%lld.%09u", static_cast<long long>(seconds), nanoseconds);
        return std::string(text);
    };
    const VComEntryStamp& stamp = look.entryStamp;
    *out << "{entry " << look.entryPresent << " " << look.entryDevice << ":" << look.entryInode << " born "
         << (stamp.birthGiven ? time(stamp.birthSeconds, stamp.birthNanoseconds) : "?") << " changed "
         << time(stamp.changeSeconds, stamp.changeNanoseconds) << " link \"" << look.linkTarget << "\" node "
         << look.nodePresent << " " << look.nodeDevice << ":" << look.nodeInode << " dev " << look.nodeDeviceNumber
         << "}";
}

namespace {

using Clock = std::chrono::steady_clock;

class ChangeCounter {
public:
    void Notify()
    {
        std::lock_guard lock(m_mutex);
        ++m_count;
        m_changed.notify_all();
    }
    int Count()
    {
        std::lock_guard lock(m_mutex);
        return m_count;
    }
    bool WaitFor(int count, std::chrono::milliseconds deadline = std::chrono::seconds(10))
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, deadline, [&] { return m_count >= count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_count = 0;
};

// The time the file system stamps a change with now: a file made for it.
// The kernel's coarse clock moves in ticks, so two changes close together
// may carry the same time.
struct timespec FileSystemNow(const std::string& folder)
{
    const std::string probe = folder + "/clock-probe";
    TempDir::WriteFile(probe, "");
    struct stat info {};
    ::lstat(probe.c_str(), &info);
    std::filesystem::remove(probe);
    return info.st_ctim;
}

bool Later(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// Waits until the file system stamps changes later than `path`'s last one,
// so that a change made next is told apart from it by its time.
bool WaitForTheClockToPass(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return false;
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!Later(FileSystemNow(folder), info.st_ctim))
        if (Clock::now() > deadline)
            return false;
    return true;
}

class VComDeviceWatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_dir.path().empty());
        std::filesystem::create_directories(m_dir.path() / "sys");
        VComSetSysfsRootForTesting((m_dir / "sys").c_str());
        // Set before any watcher runs: the watcher's thread reads it.
        m_env.Set("vsim0=" + (m_dir / "drive0") + ":1A2B:00C4");
    }
    void TearDown() override { VComSetSysfsRootForTesting(nullptr); }

    TempDir m_dir;
    VirtualPortsEnv m_env{""};
    std::error_code m_error;
};

TEST_F(VComDeviceWatcherTest, ReportsAVirtualPortAppearingAndVanishing)
{
    ChangeCounter changes;
    auto watcher = std::make_unique<VComDeviceWatcher>([&] { changes.Notify(); }, 50);

    TempDir::WriteFile(m_dir.path() / "drive0", "");
    EXPECT_TRUE(changes.WaitFor(1)) << "no notification after the port appeared";
    std::filesystem::remove(m_dir.path() / "drive0");
    EXPECT_TRUE(changes.WaitFor(2)) << "no notification after the port vanished";

    const auto start = Clock::now();
    watcher.reset();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
}

// A USB port is seen when its tty node comes or goes, not by a periodic
// walk of every tty: the rescan interval here is far longer than the wait.
TEST_F(VComDeviceWatcherTest, ReportsAUsbPortAtOnceWithoutWaitingForTheRescan)
{
    namespace fs = std::filesystem;
    const fs::path sys = m_dir.path() / "sys";
    fs::create_directories(sys / "class/tty");
    const fs::path usb = sys / "devices/usb1/1-2";
    TempDir::WriteFile(usb / "idVendor", "1a2b\n");
    TempDir::WriteFile(usb / "idProduct", "00c4\n");
    fs::create_directories(usb / "1-2:1.0");
    // Built aside and moved in, as a node appears whole.
    fs::create_directories(sys / "staging/ttyACM0");
    fs::create_directory_symlink(usb / "1-2:1.0", sys / "staging/ttyACM0/device");

    ChangeCounter changes;
    auto watcher = std::make_unique<VComDeviceWatcher>([&] { changes.Notify(); }, 60000);
    // Nodes of other kinds come and go without a notification.
    TempDir::WriteFile(sys / "class/tty/unrelated", "");
    fs::rename(sys / "staging/ttyACM0", sys / "class/tty/ttyACM0");
    EXPECT_TRUE(changes.WaitFor(1, std::chrono::seconds(10))) << "no notification after the port appeared";
    fs::rename(sys / "class/tty/ttyACM0", sys / "staging/ttyACM0");
    EXPECT_TRUE(changes.WaitFor(2, std::chrono::seconds(10))) << "no notification after the port vanished";
    watcher.reset();
    EXPECT_FALSE(changes.WaitFor(3, std::chrono::milliseconds(0)));
}

// A drive replugged at the same path: the path never vanishes (a new entry
// takes the old one's place in one step), so only what lies behind it tells.
TEST_F(VComDeviceWatcherTest, ReportsANewPortBehindAVirtualPortsPath)
{
    namespace fs = std::filesystem;
    const fs::path path = m_dir.path() / "drive0";
    const fs::path aside = m_dir.path() / "next";
    TempDir::WriteFile(m_dir.path() / "pts1", "");
    TempDir::WriteFile(m_dir.path() / "pts2", "");
    struct Replug {
        const char* what;
        std::function<void()> plugIn;
    };
    const Replug replugs[] = {
        {"a new node", [&] { TempDir::WriteFile(aside, ""); }},
        {"a link to another node", [&] { fs::create_symlink(m_dir.path() / "pts1", aside); }},
        {"a new link to the same node", [&] { fs::create_symlink(m_dir.path() / "pts1", aside); }},
        {"the same link, its node replaced", [&] {
             fs::rename(m_dir.path() / "pts1", m_dir.path() / "pts1.old");  // kept, so its inode is not reused
             TempDir::WriteFile(m_dir.path() / "pts1", "");
         }},
    };
    TempDir::WriteFile(path, "");
    ChangeCounter changes;
    auto watcher = std::make_unique<VComDeviceWatcher>([&] { changes.Notify(); }, 20);
    int expected = 0;
    for (const Replug& replug : replugs) {
        SCOPED_TRACE(replug.what);
        replug.plugIn();
        // Made while the old entry still exists, so never with its inode,
        // and moved over it in one step.
        if (fs::is_symlink(aside, m_error) || fs::exists(aside, m_error))
            fs::rename(aside, path);
        EXPECT_TRUE(changes.WaitFor(++expected)) << "no notification after the replug";
    }
    watcher.reset();
}

// Without udev events only the /dev watch sees a USB port come and go: a
// quick remove and add keeps the port's name and IDs but not its node. The
// class entries are links into the device tree, as in sysfs.
TEST_F(VComDeviceWatcherTest, ReportsQuickReplugsOfAUsbPort)
{
    namespace fs = std::filesystem;
    const fs::path sys = m_dir.path() / "sys";
    fs::create_directories(sys / "class/tty");
    fs::create_directories(sys / "gone");
    fs::create_directories(sys / "staging");
    const fs::path usb = sys / "devices/usb1/1-2";
    TempDir::WriteFile(usb / "idVendor", "1a2b\n");
    TempDir::WriteFile(usb / "idProduct", "00c4\n");
    fs::create_directories(usb / "1-2:1.0/tty/ttyACM0");
    fs::create_directory_symlink(usb / "1-2:1.0", usb / "1-2:1.0/tty/ttyACM0/device");
    int made = 0;
    // A fresh class entry with the same target, made while the old one
    // exists (so never with its inode) and moved in, over the old one if
    // that is still there.
    auto plugIn = [&] {
        const fs::path fresh = sys / "staging" / std::to_string(made++);
        fs::create_directory_symlink(usb / "1-2:1.0/tty/ttyACM0", fresh);
        fs::rename(fresh, sys / "class/tty/ttyACM0");
    };
    auto unplug = [&] { fs::rename(sys / "class/tty/ttyACM0", sys / "gone" / std::to_string(made)); };
    plugIn();

    ChangeCounter changes;
    auto watcher = std::make_unique<VComDeviceWatcher>([&] { changes.Notify(); }, 60000);
    for (int cycle = 0; cycle < 3; ++cycle) {
        unplug();
        plugIn();
    }
    EXPECT_TRUE(changes.WaitFor(1)) << "no notification after three quick replugs";
    // A replug no listing can see by name: the port never leaves the folder.
    for (int cycle = 0; cycle < 3; ++cycle) {
        const int before = changes.Count();
        plugIn();
        EXPECT_TRUE(changes.WaitFor(before + 1)) << "no notification after replug " << cycle;
    }
    watcher.reset();
}

// Two looks at one path, the entry's stamps made by hand: a file system
// that keeps no birth time has only the change time to tell an entry made
// again with the old inode number.
TEST(VComPathLookTest, BirthTimesDecideWhereBothAreGivenChangeTimesOtherwise)
{
    struct Case {
        const char* what;
        VComEntryStamp before, after;
        bool same;
    };
    const Case cases[] = {
        {"born together, changed since", {true, 100, 5, 100, 5}, {true, 100, 5, 200, 7}, true},
        {"born apart, changed together", {true, 100, 5, 300, 0}, {true, 100, 6, 300, 0}, false},
        {"no birth times, changed since", {false, 0, 0, 100, 5}, {false, 0, 0, 100, 6}, false},
        {"no birth times, unchanged", {false, 0, 0, 100, 5}, {false, 0, 0, 100, 5}, true},
        {"a birth time on one side only, changed since", {true, 100, 5, 100, 5}, {false, 0, 0, 200, 0}, false},
        {"a birth time on one side only, unchanged", {false, 0, 0, 100, 5}, {true, 100, 5, 100, 5}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VComPathLook before;
        before.entryPresent = true;
        before.entryDevice = 0x801;
        before.entryInode = 42;
        before.linkTarget = "/dev/pts/3";
        before.nodePresent = true;
        before.nodeDevice = 0x16;
        before.nodeInode = 6;
        before.nodeDeviceNumber = 0x8803;
        before.entryStamp = c.before;
        VComPathLook after = before;
        after.entryStamp = c.after;
        EXPECT_EQ(before == after, c.same);
        EXPECT_EQ(after == before, c.same);
    }
}

// A virtual port's path that names a pseudo-terminal's node itself: devpts
// keeps no birth time and numbers a node by its terminal, so a terminal
// opened again at the same number differs only in its change time. Another
// program may take the freed number first: then again, a few times, and
// skipped if it is always taken (CTest reports this test's skip on its own).
TEST(VComPathLookTest, APseudoTerminalOpenedAgainAtItsNumberIsANewNode)
{
    auto open = [](std::string& path) {
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char name[64] = {};
        if (master >= 0 && ::ptsname_r(master, name, sizeof name) == 0)
            path = name;
        return master;
    };
    constexpr int attempts = 5;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        std::string path;
        int master = open(path);
        ASSERT_GE(master, 0);
        const VComPathLook before = LookBehindPath(path);
        ASSERT_TRUE(before.entryPresent);
        ::close(master);
        // The node is stamped by the kernel's coarse clock: once that has
        // passed the old stamp, a node made again carries a later one.
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        for (;;) {
            struct timespec now {};
            ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
            if (Later(now, {before.entryStamp.changeSeconds, before.entryStamp.changeNanoseconds}))
                break;
            ASSERT_LT(Clock::now(), deadline) << "the clock did not pass the node's change time";
        }
        std::string again;
        master = open(again);
        ASSERT_GE(master, 0);
        const VComPathLook after = LookBehindPath(again);
        ::close(master);
        if (again == path) {
            EXPECT_NE(after, before);
            return;
        }
    }
    GTEST_SKIP() << "another program took the freed terminal number in each of " << attempts << " attempts";
}

// What the kernel renews without a replug (udev setting a node's owner and
// mode, a dropped cache read again) changes a port's change time, not the
// port: it is the same port as before, where the file system keeps birth
// times (elsewhere it passes for a new port, a needless rescan). An entry
// made again at the path is a new port on every file system, even where it
// gets the old one's inode number.
TEST_F(VComDeviceWatcherTest, ANewPortIsAnEntryMadeAgainNotAChangeTimeRenewed)
{
    namespace fs = std::filesystem;
    const std::string node = m_dir / "pts1";
    const std::string path = m_dir / "drive0";
    TempDir::WriteFile(node, "");
    struct Case {
        const char* what;
        bool link;  // the port's path a link to the node, or the node itself
        std::function<void()> change;
        bool newPort;
    };
    const Case cases[] = {
        {"the path's mode set", false, [&] { ::chmod(path.c_str(), 0660); }, false},
        {"the path's owner set", false, [&] { ASSERT_EQ(::chown(path.c_str(), ::getuid(), ::getgid()), 0); }, false},
        {"the path's times set", false, [&] { ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), nullptr, 0), 0); }, false},
        {"the link's owner set", true,
         [&] { ASSERT_EQ(::lchown(path.c_str(), ::getuid(), ::getgid()), 0); }, false},
        {"the node's mode set", true, [&] { ::chmod(node.c_str(), 0640); }, false},
        {"the link made again", true, [&] {
             fs::remove(path);
             fs::create_symlink(node, path);
         }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(path, m_error);
        if (c.link)
            fs::create_symlink(node, path);
        else
            TempDir::WriteFile(path, "");
        const VComPathLook before = LookBehindPath(path);
        ASSERT_TRUE(before.entryPresent);
        ASSERT_TRUE(WaitForTheClockToPass(path));
        ASSERT_TRUE(WaitForTheClockToPass(node));
        c.change();
        const VComPathLook after = LookBehindPath(path);
        if (c.newPort) {
            EXPECT_NE(after, before);
        } else if (before.entryStamp.birthGiven) {
            EXPECT_EQ(after, before);
        }
    }
}

// Nothing changed, nothing reported, however often the ports are looked at,
// and whatever the kernel renews of them meanwhile (of the link itself only
// where the file system keeps birth times).
TEST_F(VComDeviceWatcherTest, UnchangedPortsGiveNoNotification)
{
    namespace fs = std::filesystem;
    TempDir::WriteFile(m_dir.path() / "pts1", "");
    fs::create_symlink(m_dir.path() / "pts1", m_dir.path() / "drive0");
    const bool birthTimesKept = LookBehindPath(m_dir / "drive0").entryStamp.birthGiven;
    ChangeCounter changes;
    auto watcher = std::make_unique<VComDeviceWatcher>([&] { changes.Notify(); }, 10);
    ASSERT_TRUE(WaitForTheClockToPass(m_dir / "drive0"));
    if (birthTimesKept) {
        ASSERT_EQ(::lchown((m_dir / "drive0").c_str(), ::getuid(), ::getgid()), 0);
    }
    ::chmod((m_dir / "pts1").c_str(), 0640);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    watcher.reset();
    EXPECT_EQ(changes.Count(), 0);
}

TEST_F(VComDeviceWatcherTest, StopsPromptlyBetweenLongRescans)
{
    ChangeCounter changes;
    auto watcher = std::make_unique<VComDeviceWatcher>([&] { changes.Notify(); }, 60000);
    const auto start = Clock::now();
    watcher.reset();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
}

}  // namespace
