// The polling thread against the simulated drive: three showing pages of 30
// rows each at the 100 ms period. Measures the length of a pass, how long
// SuspendPolling holds its caller (the GUI thread), and the process CPU use
// of an idle connected program.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "link/DeviceMonitorThread.h"
#include "link/GetValThread.h"
#include "link/LinkState.h"
#include "link/Polling.h"
#include "pages/PollTarget.h"
#include "sim/SimulatedPort.h"
#include "vcom/VComLink.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int PagesShown = 3;
constexpr int RowsPerPage = 30;

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// A connected drive and the polling thread over pages of 30 rows each.
class PolledDrive {
public:
    bool Start(int pagesShown, std::string& message)
    {
        ::unsetenv("TESSALINE_VIRTUAL_PORTS");
        if (!m_port.Start(std::string(TESSALINE_SOURCE_DIR) + "/data/dictionary/1A2B00C4.eds", &message))
            return false;
        for (int i = 0; i < PagesShown * RowsPerPage; ++i) {
            SimObject object;
            const bool real = i % 5 == 0;
            object.Attributes = static_cast<uint16_t>(Attr::ReadOnly | (real ? Attr::F32 : Attr::U32));
            object.DataSize = 4;
            object.Value = {static_cast<uint8_t>(i), 0x10, 0x20, 0x3F};
            m_port.Drive().SetObject(static_cast<uint16_t>(0x3000 + i), 0, object);
        }
        if (!Link.OpenPort(m_port.Name16())) {
            message = "cannot open the simulated drive's port";
            return false;
        }
        Link.InitPort();
        Link.OpenSession();
        for (int page = 0; page < PagesShown; ++page) {
            auto target = std::make_unique<PollTarget>();
            target->PageCode = PageTable[page].PageCode;
            target->Showing = page < pagesShown;
            target->Rows.SetRowCount(RowsPerPage + 1);
            for (int row = 1; row <= RowsPerPage; ++row) {
                char index[8];
                std::snprintf(index, sizeof index, "%04X", 0x3000 + page * RowsPerPage + row - 1);
                GridRow cells;
                cells[ColNumber] = std::to_string(row);
                cells[ColIndex] = index;
                cells[ColSub] = "00";
                target->Rows.SetRow(row, cells);
            }
            PollTargets[page] = target.get();
            m_targets.push_back(std::move(target));
        }
        Connected = true;
        RefreshPeriod = 100;
        ResumePolling();
        m_polling.Start();
        return true;
    }

    ~PolledDrive()
    {
        m_polling.Stop();
        for (auto& target : PollTargets)
            target = nullptr;
        Link.CloseSession();
        Link.ClosePort();
        Connected = false;
        PollingEnabled = false;
        RefreshPeriod = 1000;
    }

    GetVal& Polling() { return m_polling; }
    DriveSim& Drive() { return m_port.Drive(); }

private:
    SimulatedPort m_port{"vbpoll0"};
    std::vector<std::unique_ptr<PollTarget>> m_targets;
    GetVal m_polling;
};

bool WaitForPass(GetVal& polling, int after)
{
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (polling.PassCount() <= after) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// One full pass over three showing pages of 30 rows.
void BM_PollingPass(benchmark::State& state)
{
    PolledDrive drive;
    std::string message;
    if (!drive.Start(PagesShown, message)) {
        state.SkipWithError(message.c_str());
        return;
    }
    WaitForPass(drive.Polling(), 0);  // the first pass warms the port up
    double longest = 0;
    for (auto _ : state) {
        const int passes = drive.Polling().PassCount();
        if (!WaitForPass(drive.Polling(), passes)) {
            state.SkipWithError("no pass within 10 s");
            return;
        }
        const double seconds = static_cast<double>(drive.Polling().LastPassMicroseconds()) / 1e6;
        longest = std::max(longest, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["rows_per_pass"] = PagesShown * RowsPerPage;
    state.counters["longest_pass_ms"] = longest * 1000;
}

// How long SuspendPolling holds the GUI thread when it comes at any moment
// of the polling cycle.
void BM_SuspendPollingWait(benchmark::State& state)
{
    PolledDrive drive;
    std::string message;
    if (!drive.Start(PagesShown, message)) {
        state.SkipWithError(message.c_str());
        return;
    }
    WaitForPass(drive.Polling(), 0);
    std::mt19937 random(42);
    double longest = 0;
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 150000));
        const auto start = Clock::now();
        SuspendPolling();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        ResumePolling();
        longest = std::max(longest, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["longest_wait_ms"] = longest * 1000;
}

// The CPU time of the whole process over a few seconds of a connected
// program: the polling thread at the default 1000 ms period with no page
// showing (range 0), or with three pages showing at 100 ms (range 1); the
// device monitor waiting for changes and the device watcher rescanning.
void BM_ConnectedProgramCpu(benchmark::State& state)
{
    const bool polling = state.range(0) == 1;
    PolledDrive drive;
    std::string message;
    if (!drive.Start(polling ? PagesShown : 0, message)) {
        state.SkipWithError(message.c_str());
        return;
    }
    if (!polling)
        RefreshPeriod = 1000;

    const std::string folder = std::filesystem::temp_directory_path() / "tessaline-bench-unitid";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/UnitID.cfg") << "\"BD4-24 Servo Drive\"\n{\nvid = 0x1A2B;\npid = 0x00C4;\n}\n";
    DeviceChanged = true;
    DeviceMonitorThread monitor(folder + "/UnitID.cfg", [](ScanResult) {});
    monitor.Start();
    VComDeviceWatcher watcher([] { DeviceChanged = true; });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // past the first scan

    for (auto _ : state) {
        const double cpuStart = ProcessCpuSeconds();
        const auto wallStart = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(4));
        const double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();
        const double cpu = ProcessCpuSeconds() - cpuStart;
        state.SetIterationTime(wall);
        state.counters["cpu_percent_of_one_core"] = cpu / wall * 100;
    }
    monitor.Stop();
    std::filesystem::remove_all(folder);
}

}  // namespace

BENCHMARK(BM_PollingPass)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SuspendPollingWait)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConnectedProgramCpu)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
