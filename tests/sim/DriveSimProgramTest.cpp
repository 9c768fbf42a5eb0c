// The tessaline-drive-sim program: its first line, its link, its signals and
// its fault flags, driven through a real link session.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "link/LinkProtocol.h"
#include "link/Vorxmaster.h"
#include "vcom/VComLink.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string Program = std::string(TESSALINE_BINARY_DIR) + "/tessaline-drive-sim";
const std::string Eds = std::string(TESSALINE_SOURCE_DIR) + "/tests/sim/drive.eds";

// One run of the program; killed and reaped when the test ends either way.
class SimProcess {
public:
    ~SimProcess()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0)
            ::close(m_out);
    }

    bool Start(const std::vector<std::string>& args)
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return false;
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(Program.c_str()));
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(fds[1], STDOUT_FILENO);
            ::execv(Program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        m_out = fds[0];
        return m_pid > 0;
    }

    // The next line of standard output; empty at the deadline or the end.
    std::string ReadLine(int timeoutMs = 5000)
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        std::string line;
        while (Clock::now() < deadline) {
            pollfd p{m_out, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            char c;
            if (::read(m_out, &c, 1) != 1)
                break;
            if (c == '\n')
                return line;
            line += c;
        }
        return {};
    }

    void Signal(int signal) { ::kill(m_pid, signal); }

    // Resident memory of the running program in KiB; -1 when unknown.
    long ResidentKiB() const
    {
        std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("VmRSS:", 0) == 0)
                return std::strtol(line.c_str() + 6, nullptr, 10);
        }
        return -1;
    }

    // The exit code, or -1 when the program is still running at the deadline.
    int WaitExit(int timeoutMs = 5000)
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < deadline) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return -1;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
};

class DriveSimProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char folder[] = "/tmp/tessaline-simtest-XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        m_folder = folder;
        linkPath = m_folder + "/drive";
        ::setenv("TESSALINE_VIRTUAL_PORTS", ("vsimprog=" + linkPath + ":1A2B:00C4").c_str(), 1);
    }

    void TearDown() override
    {
        ::unsetenv("TESSALINE_VIRTUAL_PORTS");
        ::unlink(linkPath.c_str());
        ::rmdir(m_folder.c_str());
    }

    static bool Exists(const std::string& path)
    {
        struct stat st{};
        return ::lstat(path.c_str(), &st) == 0;
    }

    static bool Listed()
    {
        VComDeviceInfo devices[VComMaxDevices];
        int32_t count = 0;
        _GetVCOMDevices(devices, &count);
        for (int i = 0; i < count; ++i)
            if (std::u16string(devices[i].PortName) == u"vsimprog")
                return true;
        return false;
    }

    // The link appears just after the first line: open once it is there.
    // The program on the test's link path with these extra flags, ready, and
    // a link session open on its port.
    ::testing::AssertionResult StartLinked(SimProcess& sim, const std::vector<std::string>& flags, Vorxmaster& link)
    {
        std::vector<std::string> args{"--eds", Eds, "--link", linkPath};
        args.insert(args.end(), flags.begin(), flags.end());
        if (!sim.Start(args))
            return ::testing::AssertionFailure() << "the program did not start";
        if (sim.ReadLine().empty())
            return ::testing::AssertionFailure() << "the program announced no port";
        if (!OpenWhenLinked(link))
            return ::testing::AssertionFailure() << "its port did not open";
        return ::testing::AssertionSuccess();
    }

    static bool OpenWhenLinked(Vorxmaster& link)
    {
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (!link.OpenPort(u"vsimprog")) {
            if (Clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    std::string linkPath;

private:
    std::string m_folder;
};

}  // namespace

TEST_F(DriveSimProgramTest, PrintsThePathLinksItAndEndsOnASignal)
{
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        SimProcess sim;
        ASSERT_TRUE(sim.Start({"--eds", Eds, "--link", linkPath}));
        const std::string path = sim.ReadLine();
        ASSERT_EQ(path.rfind("/dev/pts/", 0), 0u) << path;
        const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0);
        EXPECT_TRUE(::isatty(fd));
        ::close(fd);

        // The link appears right after the first line.
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (!Exists(linkPath) && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        char target[256] = {};
        ASSERT_GT(::readlink(linkPath.c_str(), target, sizeof target - 1), 0);
        EXPECT_EQ(std::string(target), path);
        EXPECT_TRUE(Listed());

        sim.Signal(signal);
        EXPECT_EQ(sim.WaitExit(), 0);
        EXPECT_FALSE(Exists(linkPath));
    }
}

TEST_F(DriveSimProgramTest, ServesALinkSessionWithTheGivenSerialNumber)
{
    SimProcess sim;
    Vorxmaster link;
    ASSERT_TRUE(StartLinked(sim, {"--serial", "SERIAL0123456789"}, link));
    uint8_t serial[16] = {};
    ASSERT_TRUE(link.ReadSerialNumber(serial));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(serial), 16), "SERIAL0123456789");
    ASSERT_TRUE(link.OpenSession());
    TCOObject entry;
    ASSERT_TRUE(link.ReadObject(0x2001, 0, entry));
    EXPECT_EQ(entry.Value.GetU16(), 1500);
    link.ClosePort();
    sim.Signal(SIGTERM);
    EXPECT_EQ(sim.WaitExit(), 0);
}

// A drive left running under a polling program must not grow with every
// exchange (it kept a transcript of each one, about 1 KiB a read).
TEST_F(DriveSimProgramTest, MemoryStaysFlatOverThousandsOfReads)
{
    // Under AddressSanitizer freed blocks wait in a quarantine and every
    // allocation's call stack is recorded, which would count as growth: the
    // program started here does neither.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string asanBefore = asan ? asan : "";
    ::setenv("ASAN_OPTIONS", (asanBefore + (asanBefore.empty() ? "" : ":") + "quarantine_size_mb=0:thread_local_quarantine_size_kb=0:malloc_context_size=0").c_str(), 1);
    SimProcess sim;
    const bool started = sim.Start({"--eds", Eds, "--link", linkPath});
    if (asan)
        ::setenv("ASAN_OPTIONS", asanBefore.c_str(), 1);
    else
        ::unsetenv("ASAN_OPTIONS");
    ASSERT_TRUE(started);
    ASSERT_FALSE(sim.ReadLine().empty());
    Vorxmaster link;
    ASSERT_TRUE(OpenWhenLinked(link));
    link.SetReceiveTimeout(2000);
    TCOObject entry;
    auto readMany = [&](int count) {
        for (int i = 0; i < count; ++i) {
            if (!link.ReadObject(0x2001, 0, entry))
                return false;
        }
        return true;
    };
    ASSERT_TRUE(readMany(500));  // past the allocator's warm-up
    const long before = sim.ResidentKiB();
    ASSERT_GT(before, 0);
    ASSERT_TRUE(readMany(4000));  // about 4 MiB with a transcript of every read
    const long after = sim.ResidentKiB();
    EXPECT_LT(after - before, 1024) << "resident memory grew from " << before << " KiB to " << after << " KiB";
    link.ClosePort();
    sim.Signal(SIGTERM);
    EXPECT_EQ(sim.WaitExit(), 0);
}

TEST_F(DriveSimProgramTest, FaultFlagsMakeTheirOperationFail)
{
    struct Case {
        std::vector<std::string> flags;
        bool (*operation)(Vorxmaster&);
    };
    auto openSession = [](Vorxmaster& l) { return l.OpenSession(); };
    auto readSerialNumber = [](Vorxmaster& l) {
        uint8_t serial[16];
        return l.ReadSerialNumber(serial);
    };
    auto writeByte = [](Vorxmaster& l) {
        COData value;
        value.SetU8(1);
        return l.WriteObject(0x2000, 0, value);
    };
    const Case cases[] = {
        {{"--silent-after", "1"}, openSession},  // the first succeeds, the second meets silence
        {{"--wrong-answer", "0x02:1:0x0F"}, openSession},
        {{"--wrong-size", "0x2000:0:4"}, writeByte},
        {{"--delay", "400"}, openSession},
        {{"--delay-answer", "0x02:1:400"}, openSession},
        {{"--split-answer", "0x04:1"}, readSerialNumber},  // its first byte alone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags[0]);
        SimProcess sim;
        Vorxmaster link;
        ASSERT_TRUE(StartLinked(sim, c.flags, link));
        if (c.flags[0] == "--silent-after") {
            // Answered, however long a busy machine keeps the drive waiting.
            link.SetReceiveTimeout(5000);
            EXPECT_TRUE(link.OpenSession());
        }
        // Only failures are waited for from here: a short wait.
        link.SetReceiveTimeout(150);
        EXPECT_FALSE(c.operation(link));
        link.ClosePort();
        sim.Signal(SIGTERM);
        EXPECT_EQ(sim.WaitExit(), 0);
    }
}

// Reads of the named object go unanswered; the drive then serves the next
// command, and other objects read as ever.
TEST_F(DriveSimProgramTest, DropReadLeavesOnlyThatObjectUnanswered)
{
    SimProcess sim;
    Vorxmaster link;
    ASSERT_TRUE(StartLinked(sim, {"--drop-read", "0x2000:0"}, link));
    TCOObject entry;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        link.SetReceiveTimeout(300);
        EXPECT_FALSE(link.ReadObject(0x2000, 0, entry));
        link.SetReceiveTimeout(2000);
        ASSERT_TRUE(link.ReadObject(0x2001, 0, entry));
        EXPECT_EQ(entry.Value.GetU16(), 1500);
    }
    link.ClosePort();
    sim.Signal(SIGTERM);
    EXPECT_EQ(sim.WaitExit(), 0);
}

TEST_F(DriveSimProgramTest, AHangUpMakesThePortVanishAndEndsTheProgram)
{
    SimProcess sim;
    Vorxmaster link;
    ASSERT_TRUE(StartLinked(sim, {"--hang-up", "0x13:3"}, link));
    EXPECT_TRUE(Listed());
    TCOObject entry;
    const auto start = Clock::now();
    EXPECT_FALSE(link.ReadObject(0x2000, 0, entry));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(sim.WaitExit(), 0);
    EXPECT_FALSE(Exists(linkPath));
    EXPECT_FALSE(Listed());
    link.ClosePort();
}

TEST_F(DriveSimProgramTest, RefusesBadArgumentsAndUnreadableFiles)
{
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    };
    const Case cases[] = {
        {{}, 2},
        {{"--eds"}, 2},
        {{"--eds", Eds, "--serial", "SHORT"}, 2},
        {{"--eds", Eds, "--wrong-size", "0x2000"}, 2},
        {{"--eds", Eds, "--drop-read", "0x2000"}, 2},
        {{"--eds", Eds, "--bogus"}, 2},
        {{"--eds", "/nonexistent/drive.eds"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "no arguments" : c.args.back());
        SimProcess sim;
        ASSERT_TRUE(sim.Start(c.args));
        EXPECT_EQ(sim.WaitExit(), c.exitCode);
    }
}
