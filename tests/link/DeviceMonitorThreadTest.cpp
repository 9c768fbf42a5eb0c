// Device scans through virtual ports with simulated drives, and the monitor
// thread that runs them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "app/Globals.h"
#include "link/DeviceMonitorThread.h"
#include "link/LinkProtocol.h"
#include "link/WorkerFatal.h"
#include "sim/SimulatedPort.h"

namespace {

// Path of the dictionary file every simulated port in this file is started with. It is built from
// the source-tree root, so the tests do not depend on the working directory.
std::string Eds() { return std::string(TESSALINE_SOURCE_DIR) + "/data/dictionary/1A2B00C4.eds"; }

// Port name of a scan row as text, for comparing with the names the simulated ports were created
// with.
std::string Port(const ScanEntry& entry) { return entry.Device.PortNameText(); }

// Builds one known-type row as ScanDevices takes it. The name copy is limited to one byte under
// the field's size, so a longer name is cut short.
UnitType Type(const char* name, uint32_t vendorId, uint32_t productId)
{
    UnitType type;
    type.VendorId = vendorId;
    type.ProductId = productId;
    std::strncpy(type.DeviceName, name, sizeof type.DeviceName - 1);
    return type;
}

// Polls `condition` every 2 ms until it holds or the deadline passes. After the deadline it checks
// once more, so a condition that came true during the last sleep still counts. It returns false
// only on a real timeout.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Three simulated drives: vscan1 and vscan2 have the product ids the tests list as known types,
// and vscan9 has one that no test lists. They are members, so each test gets fresh drives with
// empty transcripts.
class DeviceScanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::unsetenv("TESSALINE_VIRTUAL_PORTS");
        std::string message;
        // A failed Start ends the test here with the port's message. The later assertions would
        // otherwise run against a port that is not there.
        ASSERT_TRUE(first.Start(Eds(), &message)) << message;
        ASSERT_TRUE(second.Start(Eds(), &message)) << message;
        ASSERT_TRUE(unknown.Start(Eds(), &message)) << message;
        first.Drive().SetSerialNumber("TSL0000000000001");
        // The length-taking constructor keeps all 16 bytes, including everything after the NUL at
        // index 2. The first test relies on that to show the listed serial number stops at the NUL
        // ("B2").
        second.Drive().SetSerialNumber(std::string("B2\0junkjunkjunk", 16));
    }

    SimulatedPort first{"vscan1", 0x1A2B, 0x00C4};
    SimulatedPort unknown{"vscan9", 0x1A2B, 0x0999};
    SimulatedPort second{"vscan2", 0x1A2B, 0x00C5};
};

// Rows come out in the order of `types`, one per matching port, carrying that type's name and ids.
TEST_F(DeviceScanTest, ListsKnownDrivesWithTheirSerialNumbers)
{
    const UnitType types[] = {Type("BD4-24 Servo Drive", 0x1A2B, 0x00C4), Type("BD4-48 Servo Drive", 0x1A2B, 0x00C5)};
    const ScanResult result = ScanDevices(types, 2);
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(Port(result[0]), "vscan1");
    EXPECT_STREQ(result[0].Device.DeviceName, "BD4-24 Servo Drive");
    EXPECT_EQ(result[0].Device.VendorId, 0x1A2Bu);
    EXPECT_EQ(result[0].Device.ProductId, 0x00C4u);
    EXPECT_EQ(result[0].SerialNumber, "TSL0000000000001");
    EXPECT_FALSE(result[0].NotOpened);
    EXPECT_EQ(Port(result[1]), "vscan2");
    EXPECT_STREQ(result[1].Device.DeviceName, "BD4-48 Servo Drive");
    EXPECT_EQ(result[1].SerialNumber, "B2") << "the serial number ends at its first NUL byte";

    // The probe asks for the serial number and nothing else: no session.
    for (SimulatedPort* port : {&first, &second}) {
        // Waits until the drive's one exchange has ended before reading its transcript, so a
        // half-finished exchange is not inspected.
        ASSERT_TRUE(port->Drive().WaitForFinished(1, 5000));
        const auto transcript = port->Drive().Transcript();
        ASSERT_EQ(transcript.size(), 1u);
        EXPECT_EQ(transcript[0].Command, LinkProtocol::CmdReadSerialNumber);
        EXPECT_FALSE(port->Drive().SessionOpen());
    }
    // vscan9's product id 0x0999 is in no row of `types`, so the scan never opens it.
    EXPECT_TRUE(unknown.Drive().Transcript().empty()) << "a drive of no known type is not probed";
}

// Rows 0 and 2 both match vscan1, giving two rows with their own names. Row 1's 0x0110 matches no
// port and gives no row.
TEST_F(DeviceScanTest, PortOfTwoTypesIsListedOncePerType)
{
    const UnitType types[] = {Type("First name", 0x1A2B, 0x00C4), Type("Other", 0x1A2B, 0x0110),
                              Type("Second name", 0x1A2B, 0x00C4)};
    const ScanResult result = ScanDevices(types, 3);
    ASSERT_EQ(result.size(), 2u);
    EXPECT_STREQ(result[0].Device.DeviceName, "First name");
    EXPECT_STREQ(result[1].Device.DeviceName, "Second name");
    EXPECT_EQ(Port(result[0]), "vscan1");
    EXPECT_EQ(Port(result[1]), "vscan1");
    EXPECT_EQ(result[1].SerialNumber, "TSL0000000000001");
    // Two rows for vscan1 mean two probes, so two finished exchanges on that drive.
    EXPECT_TRUE(first.Drive().WaitForFinished(2, 5000)) << "each row probes the port";
}

// The holder opens vscan1 first, so the scan cannot. The holder closes before the assertions, so a
// failing ASSERT cannot leave the port open for later tests.
TEST_F(DeviceScanTest, BusyPortIsMarkedNotOpened)
{
    Vorxmaster holder;
    ASSERT_TRUE(holder.OpenPort(first.Name16()));
    const UnitType types[] = {Type("BD4-24 Servo Drive", 0x1A2B, 0x00C4)};
    const ScanResult result = ScanDevices(types, 1);
    holder.ClosePort();
    ASSERT_EQ(result.size(), 1u);
    EXPECT_TRUE(result[0].NotOpened);
    // A port that could not be opened gets an empty serial number and is never probed.
    EXPECT_EQ(result[0].SerialNumber, "");
    EXPECT_TRUE(first.Drive().Transcript().empty()) << "nothing reached the busy drive";
}

TEST_F(DeviceScanTest, SilentDriveGivesEmptySerialNumberQuickly)
{
    // The drive answers nothing, so the probe can only run into its wait limit.
    first.Drive().SetSilentAfter(0);
    const UnitType types[] = {Type("BD4-24 Servo Drive", 0x1A2B, 0x00C4)};
    const auto start = std::chrono::steady_clock::now();
    // The third argument shortens the probe's wait. The scan, its timeout included, must end
    // within 2 seconds, and the port still counts as opened.
    const ScanResult result = ScanDevices(types, 1, 30);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    ASSERT_EQ(result.size(), 1u);
    EXPECT_FALSE(result[0].NotOpened);
    EXPECT_EQ(result[0].SerialNumber, "");
}

// A drive whose answer to one probe came late, in order: its rest goes out
// with the answer to the next probe's request, in that probe's own session.
// No scan lists a number made of the two; the scan after lists the drive's.
TEST_F(DeviceScanTest, ALateRestInTheNextProbeIsNeverListed)
{
    // Only the first serial-number exchange gets this fault. The scans after it show how long its
    // effect lasts.
    first.Drive().AddStepFault({LinkProtocol::CmdReadSerialNumber, 1, SimFaultAction::RestWithNextAnswer});
    const UnitType types[] = {Type("BD4-24 Servo Drive", 0x1A2B, 0x00C4)};
    // Scan one gets the late answer and lists nothing. Scan two gets the rest together with its
    // own answer and still lists nothing, not a mix of the two. Scan three is clean and lists the
    // real number.
    for (const char* expected : {"", "", "TSL0000000000001"}) {
        const ScanResult result = ScanDevices(types, 1, 300);
        ASSERT_EQ(result.size(), 1u);
        EXPECT_EQ(result[0].SerialNumber, expected);
    }
}

// The list caps at 20 rows. All MaxUnitTypes "Same" rows match vscan1 and come first, so the
// "Second" row for vscan2 would be row 21.
TEST_F(DeviceScanTest, ListIsBoundedAtTwentyEntries)
{
    // Twenty rows for vscan1 fill the list; vscan2's row has no room.
    UnitType types[MaxUnitTypes + 1];
    for (UnitType& type : types)
        type = Type("Same", 0x1A2B, 0x00C4);
    types[MaxUnitTypes] = Type("Second", 0x1A2B, 0x00C5);
    // The short wait per probe keeps the twenty probes of vscan1 quick.
    const ScanResult result = ScanDevices(types, MaxUnitTypes + 1, 50);
    ASSERT_EQ(result.size(), 20u);
    for (const ScanEntry& entry : result)
        EXPECT_EQ(Port(entry), "vscan1");
}

// A unique folder under /tmp with a `devices` subfolder. The application directory points into it,
// so the monitor's paths resolve there. The destructor removes the whole tree.
class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp replaces the X's in place, which is why the pattern is a writable array and not
        // a string literal.
        char pattern[] = "/tmp/tessaline-devmon-XXXXXX";
        m_path = std::string(::mkdtemp(pattern)) + "/";
        std::filesystem::create_directories(m_path + "devices");
        // The folder is passed as if the executable lived in it, so the application directory
        // becomes this folder.
        SetAppDirFromExecutable(m_path + "tessaline");
    }
    ~TempFolder() { std::filesystem::remove_all(m_path); }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// Collects every scan the monitor hands to its callback. The callback runs on the monitor thread,
// so the result list is guarded by m_lock.
class MonitorTest : public DeviceScanTest {
protected:
    void Record(ScanResult result)
    {
        std::lock_guard lock(m_lock);
        m_results.push_back(std::move(result));
    }
    // Returns a copy made under the lock, so the test reads a snapshot while the monitor may still
    // be recording.
    std::vector<ScanResult> Results()
    {
        std::lock_guard lock(m_lock);
        return m_results;
    }

    TempFolder folder;
    std::mutex m_lock;
    std::vector<ScanResult> m_results;
};

TEST_F(MonitorTest, ScansAtStartAndOnEveryDeviceChange)
{
    // One type block matching vscan1. The temporary stream is flushed and closed at the end of the
    // statement, so the file is complete before the monitor starts.
    std::ofstream(folder.Path() + "devices/UnitID.cfg") << "\"BD4-24 Servo Drive\"\n{\nvid = 0x1A2B;\npid = 0x00C4;\n}\n";
    // The scan at start needs this flag raised. In StopInterruptsTheWait, with the flag lowered,
    // no scan runs at all.
    DeviceChanged = true;
    // The doubled slash in the path is deliberate. The fatal message in
    // MissingFileIsHandedOverAsFatalAndEndsTheThread shows the path with a single slash.
    DeviceMonitorThread monitor(folder.Path() + "devices//UnitID.cfg", [this](ScanResult r) { Record(std::move(r)); },
                                {100});
    monitor.Start();
    ASSERT_TRUE(WaitFor([&] { return monitor.ScanCount() == 1; }));
    EXPECT_FALSE(DeviceChanged) << "the scan took the notification";
    // The global type count comes from the one block in UnitID.cfg.
    EXPECT_EQ(UnitTypeCount, 1);
    ASSERT_EQ(Results().size(), 1u);
    ASSERT_EQ(Results()[0].size(), 1u);
    EXPECT_EQ(Results()[0][0].SerialNumber, "TSL0000000000001");

    // Fifty quiet milliseconds with the flag lowered must not bring a second scan.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(monitor.ScanCount(), 1) << "no scan without a notification";

    DeviceChanged = true;
    ASSERT_TRUE(WaitFor([&] { return monitor.ScanCount() == 2; }));
    const auto start = std::chrono::steady_clock::now();
    monitor.Stop();
    // Stop must wake the waiting thread and join it within a second.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST_F(MonitorTest, StopInterruptsTheWait)
{
    // An empty file, and the flag lowered: the thread can only wait, so the test checks that Stop
    // cuts that wait short.
    std::ofstream(folder.Path() + "devices/UnitID.cfg") << "";
    DeviceChanged = false;
    DeviceMonitorThread monitor(folder.Path() + "devices//UnitID.cfg", [this](ScanResult r) { Record(std::move(r)); },
                                {-1});
    monitor.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto start = std::chrono::steady_clock::now();
    monitor.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(monitor.ScanCount(), 0);
}

// The fresh folder has no UnitID.cfg, so reading it fails.
TEST_F(MonitorTest, MissingFileIsHandedOverAsFatalAndEndsTheThread)
{
    std::mutex lock;
    std::vector<WorkerFatalError> errors;
    // The handler may be called on the monitor thread, so `errors` is only touched under `lock`.
    const WorkerFatalHandler previous = SetWorkerFatalHandler([&](const WorkerFatalError& error) {
        std::lock_guard guard(lock);
        errors.push_back(error);
    });
    DeviceChanged = true;
    DeviceMonitorThread monitor(folder.Path() + "devices//UnitID.cfg", [this](ScanResult r) { Record(std::move(r)); },
                                {-1});
    monitor.Start();
    const bool raised = WaitFor([&] {
        std::lock_guard guard(lock);
        return !errors.empty();
    });
    monitor.Stop();
    // The previous handler is restored before any ASSERT can return early. Otherwise a handler
    // referring to this test's locals would stay installed.
    SetWorkerFatalHandler(previous);
    ASSERT_TRUE(raised);
    EXPECT_EQ(errors[0].Text, folder.Path() + "devices/UnitID.cfg not found. Application will be closed.");
    EXPECT_TRUE(errors[0].HideMainWindow);
    EXPECT_EQ(monitor.ScanCount(), 0);
    // The flag stays raised because the thread ended before any scan could take it.
    EXPECT_TRUE(DeviceChanged) << "no scan ran";
}

}  // namespace
