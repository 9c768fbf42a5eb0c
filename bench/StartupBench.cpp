// Start-up time: from launch to the main window mapped on a private X
// display (Xvfb, no window manager), for build/tessaline and for a bare Qt
// program with the same 41 windows (tessaline-bare-startup), launched in
// turn in the same run. Reports both medians and their ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// An Xvfb of its own, on the first free display number.
class PrivateDisplay {
public:
    PrivateDisplay()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1000x24", "-nolisten", "tcp", "-noreset",
                              nullptr};
        if (posix_spawnp(&m_pid, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            m_pid = 0;
        close(fds[1]);
        char number[16] = {};
        ssize_t got = 0, n = 0;
        while (m_pid != 0 && got < static_cast<ssize_t>(sizeof number) - 1 &&
               (n = read(fds[0], number + got, sizeof number - 1 - static_cast<size_t>(got))) > 0) {
            got += n;
            if (number[got - 1] == '\n')
                break;
        }
        close(fds[0]);
        if (got > 0)
            m_name = ":" + std::string(number, number + got - 1);
    }
    ~PrivateDisplay()
    {
        if (m_pid != 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    const std::string& Name() const { return m_name; } // empty when Xvfb did not start

private:
    pid_t m_pid = 0;
    std::string m_name;
};

// Milliseconds from the spawn of `program` to the first top-level window it
// maps; negative on failure. The program is killed afterwards.
double LaunchToMapped(const std::string& display, const std::string& program)
{
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return -1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_void_cookie_t cookie =
        xcb_change_window_attributes_checked(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    free(xcb_request_check(connection, cookie));

    std::vector<std::string> env{"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb"};
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("QT_QPA_PLATFORM=", 0) != 0 &&
            entry.rfind("TESSALINE_VIRTUAL_PORTS=", 0) != 0)
            env.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string path = program;
    char* argv[] = {path.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const Clock::time_point start = Clock::now();
    const bool spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    double elapsed = -1;
    while (spawned) {
        xcb_generic_event_t* event = xcb_wait_for_event(connection);
        if (!event)
            break;
        const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY &&
                            !reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect;
        free(event);
        if (mapped) {
            elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            break;
        }
    }
    if (spawned) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    xcb_disconnect(connection);
    return elapsed;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Each iteration launches both programs once, in turn, so load on the
// machine falls on both alike.
void BM_StartupToMainWindowMapped(benchmark::State& state)
{
    PrivateDisplay display;
    if (display.Name().empty()) {
        state.SkipWithError("no Xvfb");
        return;
    }
    const std::string program = std::string(TESSALINE_BINARY_DIR) + "/tessaline";
    const std::string reference = std::string(TESSALINE_BINARY_DIR) + "/tessaline-bare-startup";
    // Warm the file cache and the font cache of both first.
    LaunchToMapped(display.Name(), program);
    LaunchToMapped(display.Name(), reference);
    std::vector<double> programMs, referenceMs;
    for (auto _ : state) {
        const double p = LaunchToMapped(display.Name(), program);
        const double r = LaunchToMapped(display.Name(), reference);
        if (p < 0 || r < 0) {
            state.SkipWithError("a program did not map a window");
            return;
        }
        programMs.push_back(p);
        referenceMs.push_back(r);
    }
    const double programMedian = Median(programMs);
    const double referenceMedian = Median(referenceMs);
    state.counters["tessaline_ms"] = programMedian;
    state.counters["bare_qt_ms"] = referenceMedian;
    state.counters["ratio"] = referenceMedian > 0 ? programMedian / referenceMedian : 0;
}

}  // namespace

BENCHMARK(BM_StartupToMainWindowMapped)->Iterations(21)->UseRealTime()->Unit(benchmark::kMillisecond);
