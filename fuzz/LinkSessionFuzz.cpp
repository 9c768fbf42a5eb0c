// The link session's byte handling against a drive that answers anything:
// a peer on a pseudo-terminal answers each block the session sends with the
// next piece of the input (a length byte, then that many bytes), and closes
// its side when the input runs out. The session runs every operation in
// turn; whatever it reads must stay within its buffers and a successful
// read must have filled the entry consistently.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include "link/Vorxmaster.h"

namespace {

class AnsweringPeer {
public:
    AnsweringPeer(const uint8_t* data, size_t size) : m_data(data), m_size(size)
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char name[128] = {};
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0 ||
            ::ptsname_r(m_master, name, sizeof name) != 0)
            std::abort();
        m_slavePath = name;
        m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        for (int fd : {m_master, m_slave}) {
            termios tio{};
            ::tcgetattr(fd, &tio);
            ::cfmakeraw(&tio);
            ::tcsetattr(fd, TCSANOW, &tio);
        }
        m_thread = std::thread([this] { Run(); });
    }
    ~AnsweringPeer()
    {
        m_stop = true;
        m_thread.join();
        if (m_master >= 0)
            ::close(m_master);
        ::close(m_slave);
    }
    const std::string& SlavePath() const { return m_slavePath; }

private:
    void Run()
    {
        uint8_t scratch[512];
        while (!m_stop) {
            pollfd entry{m_master, POLLIN, 0};
            if (::poll(&entry, 1, 5) <= 0)
                continue;
            if (::read(m_master, scratch, sizeof scratch) <= 0)
                return;
            if (m_at >= m_size) {
                ::close(m_master);  // the drive vanishes
                m_master = -1;
                return;
            }
            const size_t announced = m_data[m_at++];
            const size_t length = std::min(announced, m_size - m_at);
            if (::write(m_master, m_data + m_at, length) < 0)
                return;
            m_at += length;
        }
    }

    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
    int m_master = -1;
    int m_slave = -1;
    std::string m_slavePath;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

void CheckEntry(const TCOObject& entry)
{
    if (entry.Value.Size < 0 || entry.Value.Size > 255)
        std::abort();
    if ((entry.Attributes & Attr::Limits) &&
        (entry.LowLimit.Size != entry.Value.Size || entry.HighLimit.Size != entry.Value.Size))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    AnsweringPeer peer(data, size);
    ::setenv("TESSALINE_VIRTUAL_PORTS", ("vfuzz0=" + peer.SlavePath() + ":1A2B:00C4").c_str(), 1);
    Vorxmaster link;
    if (!link.OpenPort(u"vfuzz0"))
        std::abort();
    link.InitPort();
    // Random answers fail most operations: every wait after a failure is
    // short too, or the target spends its time waiting rather than reading.
    link.SetReceiveTimeout(5);  // a short answer fails fast
    link.serialNumberQuietMs = 5;  // a serial number is taken as fast
    link.resyncQuietMs = 5;  // the line counts as quiet after a failure
    link.lateShortAnswerLimitMs = 20;  // and an owed answer counts as dropped
    link.lateAnswerLimitMs = 50;
    link.saveTiming = {3, 2, 0};

    uint8_t serial[16];
    link.ReadSerialNumber(serial);
    link.OpenSession();
    for (uint16_t index : {0x2000, 0x2001}) {
        TCOObject entry;
        if (link.ReadObject(index, 0, entry))
            CheckEntry(entry);
    }
    COData one, four;
    one.SetU8(7);
    four.SetU32(0x12345678);
    link.WriteObject(0x2000, 0, one);
    link.WriteObject(0x2001, 0, four);
    TCOObject download;
    download.Index = 0x3000;
    download.Attributes = Attr::ReadWrite | Attr::Limits | Attr::U16;
    download.DataSize = 2;
    download.Value.SetU16(5);
    download.LowLimit.SetU16(1);
    download.HighLimit.SetU16(9);
    link.DownloadObject(download);
    link.WriteSerialNumber("FUZZ000000000001");
    link.ClearDictionary();
    link.SaveDictionary();
    link.Reboot();
    link.CloseSession();
    link.ClosePort();
    return 0;
}
