// The link against its limit, measured side by side in one run so machine
// load moves every figure alike. Four pairings exchange the byte pattern of
// one ReadObject of a 1-byte value without limits, in many short rounds:
//   raw host  + plain drive : the pseudo-terminal's limit with blocking reads
//   link      + simulated   : ReadObject as the program runs it in tests
//   raw host  + simulated   : the simulated drive as a peer
//   link      + plain drive : the link session's receive alone
// Each pairing has a pseudo-terminal of its own (both ends set the
// terminal's read mode). Each rate is the median of its rounds; each ratio
// against the limit is the median of the rounds' own ratios, pooled over
// epochs with fresh drives.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "link/LinkProtocol.h"
#include "link/Vorxmaster.h"
#include "sim/SimulatedPort.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace LinkProtocol;

constexpr uint8_t StopByte = 0xFF;  // ends the plain drive's loop

bool ReadExact(int fd, uint8_t* buffer, size_t length)
{
    size_t got = 0;
    while (got < length) {
        const ssize_t n = ::read(fd, buffer + got, length - got);
        if (n <= 0)
            return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const uint8_t* bytes, size_t length)
{
    return ::write(fd, bytes, length) == static_cast<ssize_t>(length);
}

void MakeRawBlocking(int fd)
{
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    ::tcsetattr(fd, TCSANOW, &tio);
}

// The plainest drive: blocking reads of exactly the expected blocks and one
// write per answer, nothing else.
class PlainDrive {
public:
    PlainDrive(std::vector<uint8_t> header, std::vector<uint8_t> value)
        : m_header(std::move(header)), m_value(std::move(value))
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            return;
        char name[128] = {};
        if (::ptsname_r(m_master, name, sizeof name) != 0)
            return;
        m_slavePath = name;
        m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        MakeRawBlocking(m_master);
        MakeRawBlocking(m_slave);
        m_thread = std::thread([this] { Serve(); });
    }
    ~PlainDrive()
    {
        if (m_thread.joinable()) {
            // Enough stop bytes to end an exchange left half way as well.
            m_stopping = true;
            const std::vector<uint8_t> stop(32, StopByte);
            WriteAll(m_slave, stop.data(), stop.size());
            m_thread.join();
        }
        if (m_slave >= 0)
            ::close(m_slave);
        if (m_master >= 0)
            ::close(m_master);
    }
    const std::string& SlavePath() const { return m_slavePath; }

private:
    void Serve()
    {
        uint8_t block[16];
        const uint8_t ack = Ack;
        for (;;) {
            if (!ReadExact(m_master, block, 1) || block[0] == StopByte || m_stopping)
                return;
            if (block[0] != CmdReadObject)
                continue;
            if (!WriteAll(m_master, &ack, 1) || !ReadExact(m_master, block, ObjectAddressLength) ||
                !WriteAll(m_master, &ack, 1) || !ReadExact(m_master, block, 1) ||
                !WriteAll(m_master, m_header.data(), m_header.size()) || !ReadExact(m_master, block, 1) ||
                !WriteAll(m_master, m_value.data(), m_value.size()) || !ReadExact(m_master, block, 1))
                return;
        }
    }

    std::vector<uint8_t> m_header;
    std::vector<uint8_t> m_value;
    int m_master = -1;
    int m_slave = -1;
    std::string m_slavePath;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

// The plainest host: the same bytes with blocking reads.
class RawHost {
public:
    explicit RawHost(const std::string& path, size_t valueLength) : m_valueLength(valueLength)
    {
        m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_fd >= 0)
            MakeRawBlocking(m_fd);
    }
    ~RawHost()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool Ok() const { return m_fd >= 0; }

    bool ReadObject(uint16_t index)
    {
        uint8_t answer[256];
        const uint8_t command = CmdReadObject;
        const uint8_t ack = Ack;
        const uint8_t address[3] = {static_cast<uint8_t>(index), static_cast<uint8_t>(index >> 8), 0};
        return WriteAll(m_fd, &command, 1) && ReadExact(m_fd, answer, 1) && answer[0] == Ack &&
               WriteAll(m_fd, address, 3) && ReadExact(m_fd, answer, 1) && answer[0] == Ack &&
               WriteAll(m_fd, &ack, 1) && ReadExact(m_fd, answer, ReadAnswerLength) &&
               WriteAll(m_fd, &ack, 1) && ReadExact(m_fd, answer, m_valueLength) && WriteAll(m_fd, &ack, 1);
    }

private:
    int m_fd = -1;
    size_t m_valueLength;
};

// Adds NAME=PATH to the virtual ports for the benchmark's length.
class VirtualPortEntry {
public:
    VirtualPortEntry(const std::string& name, const std::string& path)
    {
        const char* old = std::getenv("TESSALINE_VIRTUAL_PORTS");
        m_old = old ? old : "";
        const std::string entry = name + "=" + path + ":1A2B:00C4";
        ::setenv("TESSALINE_VIRTUAL_PORTS", (m_old.empty() ? entry : m_old + ";" + entry).c_str(), 1);
    }
    ~VirtualPortEntry() { ::setenv("TESSALINE_VIRTUAL_PORTS", m_old.c_str(), 1); }

private:
    std::string m_old;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

constexpr int Pairings = 4;

// The four pairings with drives of their own. A drive's thread tends to stay
// where it first ran, which moves its rate by a few per cent for its whole
// life: the benchmark builds them anew for each epoch.
class PairingSet {
public:
    static constexpr uint16_t Index = 0x2000;  // UNSIGNED8, no limits

    PairingSet() : m_simForLink("vblim0"), m_simForRaw("vblim1") {}

    bool Start(std::string& message)
    {
        const std::string eds = std::string(TESSALINE_SOURCE_DIR) + "/tests/sim/drive.eds";
        if (!m_simForLink.Start(eds, &message) || !m_simForRaw.Start(eds, &message))
            return false;
        for (SimulatedPort* sim : {&m_simForLink, &m_simForRaw})
            sim->Drive().SetTranscriptLimit(0);  // as the executable runs it
        const auto object = m_simForLink.Drive().Object(Index, 0);
        std::vector<uint8_t> header;
        for (int i = 0; i < 4; ++i)
            header.push_back(static_cast<uint8_t>(object->DataSize >> (8 * i)));
        header.push_back(static_cast<uint8_t>(object->Attributes));
        header.push_back(static_cast<uint8_t>(object->Attributes >> 8));
        for (int i = 0; i < 4; ++i)
            header.push_back(static_cast<uint8_t>(object->Value.size() >> (8 * i)));
        m_plainForRaw = std::make_unique<PlainDrive>(header, object->Value);
        m_plainForLink = std::make_unique<PlainDrive>(header, object->Value);
        m_plainEntry = std::make_unique<VirtualPortEntry>("vbplain0", m_plainForLink->SlavePath());
        m_rawOnPlain = std::make_unique<RawHost>(m_plainForRaw->SlavePath(), object->Value.size());
        m_rawOnSim = std::make_unique<RawHost>(m_simForRaw.LinkPath(), object->Value.size());
        message = "cannot open the pseudo-terminals";
        if (!m_rawOnPlain->Ok() || !m_rawOnSim->Ok() || !m_linkOnSim.OpenPort(m_simForLink.Name16()) ||
            !m_linkOnPlain.OpenPort(u"vbplain0"))
            return false;
        m_linkOnSim.InitPort();
        m_linkOnPlain.InitPort();
        return true;
    }

    ~PairingSet()
    {
        m_linkOnSim.ClosePort();
        m_linkOnPlain.ClosePort();
    }

    bool Exchange(int pairing)
    {
        switch (pairing) {
        case 0:
            return m_rawOnPlain->ReadObject(Index);
        case 1:
            return m_linkOnSim.ReadObject(Index, 0, m_entry);
        case 2:
            return m_rawOnSim->ReadObject(Index);
        default:
            return m_linkOnPlain.ReadObject(Index, 0, m_entry);
        }
    }

private:
    SimulatedPort m_simForLink;
    SimulatedPort m_simForRaw;
    std::unique_ptr<PlainDrive> m_plainForRaw;
    std::unique_ptr<PlainDrive> m_plainForLink;
    std::unique_ptr<VirtualPortEntry> m_plainEntry;
    std::unique_ptr<RawHost> m_rawOnPlain;
    std::unique_ptr<RawHost> m_rawOnSim;
    Vorxmaster m_linkOnSim;
    Vorxmaster m_linkOnPlain;
    TCOObject m_entry;
};

// Each benchmark iteration is an epoch with fresh drives: range(1) rounds of
// range(0) exchanges per pairing.
void BM_ReadObjectAgainstThePtyLimit(benchmark::State& state)
{
    const int perRound = static_cast<int>(state.range(0));
    const int roundsPerEpoch = static_cast<int>(state.range(1));
    std::vector<double> rates[Pairings];
    // Each round runs the pairings in another order, so none always follows
    // the same one (what ran before moves a rate by several per cent).
    std::array<int, Pairings> order{0, 1, 2, 3};
    std::mt19937 shuffler(18);
    for (auto _ : state) {
        PairingSet set;
        std::string message;
        if (!set.Start(message)) {
            state.SkipWithError(message.c_str());
            return;
        }
        for (int round = 0; round < roundsPerEpoch; ++round) {
            std::shuffle(order.begin(), order.end(), shuffler);
            for (int p : order) {
                const auto start = Clock::now();
                for (int i = 0; i < perRound; ++i) {
                    if (!set.Exchange(p)) {
                        state.SkipWithError("an exchange failed");
                        return;
                    }
                }
                rates[p].push_back(perRound / std::chrono::duration<double>(Clock::now() - start).count());
            }
        }
    }
    // Rates are medians over the rounds. Ratios are medians of each round's
    // own ratios: a round's pairings run back to back, so a change of load
    // between rounds moves both sides of a ratio alike.
    std::vector<double> ratios[Pairings];
    for (size_t r = 0; r < rates[0].size(); ++r)
        for (int p = 1; p < Pairings; ++p)
            ratios[p].push_back(rates[p][r] / rates[0][r]);
    state.counters["limit_raw_plain_per_s"] = Median(rates[0]);
    state.counters["link_sim_per_s"] = Median(rates[1]);
    state.counters["link_sim_ratio"] = Median(ratios[1]);
    state.counters["raw_sim_per_s"] = Median(rates[2]);
    state.counters["sim_peer_ratio"] = Median(ratios[2]);
    state.counters["link_plain_per_s"] = Median(rates[3]);
    state.counters["link_plain_ratio"] = Median(ratios[3]);
}

}  // namespace

BENCHMARK(BM_ReadObjectAgainstThePtyLimit)->Args({25, 60})->Iterations(8)->Unit(benchmark::kMillisecond);
