// CPU use of the real program at rest on the offscreen platform with a
// simulated drive plugged in and no page showing, measured over a fixed wait
// once start-up is over: offline (the program itself), and connected to the
// drive (the program's windows and threads, connected by a double click on
// the device list by tessaline-connected-idle). Beside each, in the same run
// and over the same wait, what the former once-a-second walk of every serial
// port cost on its own (the reference), and the target.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>

#include "sim/SimulatedPort.h"
#include "vcom/VComLink.h"
#include "vcom/VComPortList.h"

namespace {

using Clock = std::chrono::steady_clock;

// Nanoseconds on a CPU of every thread of the process, from the scheduler's
// own accounting (finer than the 10 ms ticks of /proc/PID/stat).
double ProcessCpuSeconds(pid_t pid)
{
    const std::string folder = "/proc/" + std::to_string(pid) + "/task";
    DIR* tasks = ::opendir(folder.c_str());
    if (tasks == nullptr)
        return -1;
    double total = 0;
    while (dirent* task = ::readdir(tasks)) {
        if (task->d_name[0] == '.')
            continue;
        std::ifstream stat(folder + "/" + task->d_name + "/schedstat");
        double nanoseconds = 0;
        if (stat >> nanoseconds)
            total += nanoseconds / 1e9;
    }
    ::closedir(tasks);
    return total;
}

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

class Program {
public:
    // Starts `name` of the build folder (the drive's port is listed in the
    // environment it inherits); its standard output comes to ReadLine().
    bool Start(const std::string& name)
    {
        char folder[] = "/tmp/tessaline-idle-XXXXXX";
        if (::mkdtemp(folder) == nullptr)
            return false;
        m_runtimeDir = folder;
        int output[2];
        if (::pipe(output) != 0)
            return false;
        const std::string program = std::string(TESSALINE_BINARY_DIR) + "/" + name;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(output[1], STDOUT_FILENO);
            ::close(output[0]);
            ::close(output[1]);
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            ::setenv("XDG_RUNTIME_DIR", m_runtimeDir.c_str(), 1);
            ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(output[1]);
        m_output = output[0];
        return m_pid > 0;
    }
    ~Program()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_output >= 0)
            ::close(m_output);
        if (!m_runtimeDir.empty())
            ::rmdir(m_runtimeDir.c_str());
    }
    pid_t Pid() const { return m_pid; }
    bool Running() const { return m_pid > 0 && ::waitpid(m_pid, nullptr, WNOHANG) == 0; }
    // Waits up to `seconds` for a line of the program's output.
    std::string ReadLine(int seconds)
    {
        std::string line;
        const auto deadline = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < deadline) {
            pollfd entry{m_output, POLLIN, 0};
            if (::poll(&entry, 1, 100) <= 0)
                continue;
            char c;
            if (::read(m_output, &c, 1) != 1 || c == '\n')
                break;
            line.push_back(c);
        }
        return line;
    }

private:
    pid_t m_pid = -1;
    int m_output = -1;
    std::string m_runtimeDir;
};

void BM_IdleProgramCpu(benchmark::State& state)
{
    const auto wait = std::chrono::seconds(state.range(0));
    SimulatedPort drive("vbidle0");
    std::string message;
    if (!drive.Start(std::string(TESSALINE_SOURCE_DIR) + "/data/dictionary/1A2B00C4.eds", &message)) {
        state.SkipWithError(("no simulated drive: " + message).c_str());
        return;
    }
    drive.Drive().SetTranscriptLimit(0);
    const bool connected = state.range(1) != 0;
    Program program;
    if (!program.Start(connected ? "tessaline-connected-idle" : "tessaline")) {
        state.SkipWithError("cannot start the program");
        return;
    }
    if (connected && program.ReadLine(30) != "connected") {
        state.SkipWithError("the program did not connect to the drive");
        return;
    }
    // Past start-up and the first device scan: until a second passes almost
    // without CPU, at most 20 s.
    const auto settleDeadline = Clock::now() + std::chrono::seconds(20);
    for (double last = ProcessCpuSeconds(program.Pid()); Clock::now() < settleDeadline;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const double now = ProcessCpuSeconds(program.Pid());
        if (now - last < 0.01)
            break;
        last = now;
    }
    if (!program.Running()) {
        state.SkipWithError("the program ended during start-up");
        return;
    }

    for (auto _ : state) {
        // The reference walks every port once a second on a thread of its
        // own while the program idles over the same wait: the sysfs walk,
        // which reads every tty's entries as the former rescan did.
        VComSetSysfsRootForTesting("/sys");
        double referenceCpu = 0;
        std::thread reference([&] {
            const double start = ThreadCpuSeconds();
            const auto end = Clock::now() + wait;
            while (Clock::now() < end) {
                benchmark::DoNotOptimize(ListVComPorts());
                std::this_thread::sleep_for(std::chrono::seconds(1));
            }
            referenceCpu = ThreadCpuSeconds() - start;
        });
        const double cpuStart = ProcessCpuSeconds(program.Pid());
        const auto wallStart = Clock::now();
        reference.join();
        VComSetSysfsRootForTesting(nullptr);
        const double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();
        const double cpu = ProcessCpuSeconds(program.Pid()) - cpuStart;
        state.SetIterationTime(wall);
        state.counters["idle_program_cpu_percent"] = cpu / wall * 100;
        state.counters["reference_port_walk_each_second_cpu_percent"] = referenceCpu / wall * 100;
        state.counters["target_percent"] = 0.2;
    }
}

}  // namespace

// Arguments: the wait in seconds; 0 offline, 1 connected.
BENCHMARK(BM_IdleProgramCpu)->Args({10, 0})->Args({10, 1})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
