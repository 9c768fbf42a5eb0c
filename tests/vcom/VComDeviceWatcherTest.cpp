#include "vcom/VComLink.h"

#include "vcom/TempDir.h"
#include "vcom/VirtualPortsEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>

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

TEST_F(VComDeviceWatcherTest, StopsPromptlyBetweenLongRescans)
{
    ChangeCounter changes;
    auto watcher = std::make_unique<VComDeviceWatcher>([&] { changes.Notify(); }, 60000);
    const auto start = Clock::now();
    watcher.reset();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
}

}  // namespace
