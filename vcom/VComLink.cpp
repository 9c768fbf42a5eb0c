// The six link library functions on Linux serial ports, and the port table
// behind their handles.
#include "vcom/VComLink.h"

#include "vcom/VComPortList.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

struct OpenPort {
    OpenPort(int descriptor, int blockingDescriptor, std::string openedPath)
        : fd(descriptor), readFd(blockingDescriptor), path(std::move(openedPath))
    {
    }
    // Closing is left to the last user, so a transfer running on another
    // thread never reads from a descriptor number that was reused meanwhile.
    ~OpenPort()
    {
        ::ioctl(fd, TIOCNXCL);
        ::flock(fd, LOCK_UN);
        if (readFd >= 0)
            ::close(readFd);
        ::close(fd);
    }
    OpenPort(const OpenPort&) = delete;
    OpenPort& operator=(const OpenPort&) = delete;

    // Non-blocking: writes, polls, discarding.
    const int fd;
    // A second, blocking opening of the same terminal: one read() with the
    // terminal's own read time-out (VTIME) waits for an answer without a
    // poll() before it. -1 where the port cannot be opened twice.
    const int readFd;
    const std::string path;  // as opened, so a replug behind it can be told
    termios settings{};
    std::atomic<int> readTimeDeciseconds{0};  // the VTIME the terminal holds now
    std::atomic<int> receiveTimeoutMs{VComDefaultReceiveTimeoutMs};
    std::atomic<int> transmitTimeoutMs{VComDefaultTransmitTimeoutMs};
};

class PortTable {
public:
    uint32_t Add(std::shared_ptr<OpenPort> port)
    {
        std::lock_guard lock(m_mutex);
        do {
            if (++m_lastHandle == 0)
                m_lastHandle = 1;
        } while (m_ports.count(m_lastHandle) != 0);
        m_ports[m_lastHandle] = std::move(port);
        return m_lastHandle;
    }

    std::shared_ptr<OpenPort> Find(uint32_t handle)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_ports.find(handle);
        return it == m_ports.end() ? nullptr : it->second;
    }

    std::shared_ptr<OpenPort> Remove(uint32_t handle)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_ports.find(handle);
        if (it == m_ports.end())
            return nullptr;
        auto port = std::move(it->second);
        m_ports.erase(it);
        return port;
    }

private:
    std::mutex m_mutex;
    std::map<uint32_t, std::shared_ptr<OpenPort>> m_ports;
    uint32_t m_lastHandle = 0;
};

PortTable& Ports()
{
    static PortTable table;
    return table;
}

// The name as the caller's 10-character record holds it: ASCII, NUL within
// the record. Anything else names no port.
bool PortNameToText(const char16_t* portName, std::string& name)
{
    name.clear();
    for (std::size_t i = 0; i <= VComMaxPortNameLength; ++i) {
        const char16_t c = portName[i];
        if (c == 0)
            return !name.empty();
        if (c < 0x20 || c > 0x7E)
            return false;
        name.push_back(static_cast<char>(c));
    }
    return false;
}

bool ConfigureRaw(int fd, termios& settings)
{
    if (::tcgetattr(fd, &settings) != 0)
        return false;
    ::cfmakeraw(&settings);
    settings.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    ::cfsetispeed(&settings, B115200);
    ::cfsetospeed(&settings, B115200);
    if (::tcsetattr(fd, TCSANOW, &settings) != 0)
        return false;
    // Modem lines: a pseudo-terminal rejects these, a USB port may want them.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd, TIOCMBIS, &lines);
    return true;
}

int RemainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(std::min<long long>(left, 1 << 30)) : 0;
}

// Waits for `events` until the deadline; false on time-out, hang-up or error.
bool WaitFor(int fd, short events, Clock::time_point deadline, short& revents)
{
    for (;;) {
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, RemainingMs(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        revents = entry.revents;
        return true;
    }
}

// The terminal's read time-out for the blocking descriptor; set only when it
// changes, so receives with one time-out cost no call but the read.
bool SetReadTime(OpenPort& open, int deciseconds)
{
    deciseconds = std::min(deciseconds, 255);
    if (open.readTimeDeciseconds.load() == deciseconds)
        return true;
    termios settings = open.settings;
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = static_cast<cc_t>(deciseconds);
    if (::tcsetattr(open.readFd, TCSANOW, &settings) != 0)
        return false;
    open.readTimeDeciseconds = deciseconds;
    return true;
}

}  // namespace

uint8_t _Vorx_OpenCOM(const char16_t* portName, uint32_t* port)
{
    if (port == nullptr)
        return 0;
    *port = 0;
    std::string name;
    if (portName == nullptr || !PortNameToText(portName, name))
        return 0;
    const std::string path = VComPortPath(name);
    if (path.empty())
        return 0;

    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return 0;
    // Root ignores TIOCEXCL, so the advisory lock is what keeps the device
    // monitor's probe off a port that the link session holds.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return 0;
    }
    // Opened before TIOCEXCL, which would refuse it.
    const int readFd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (readFd >= 0) {
        // Left non-blocking if this fails: its reads then fall to the poll loop.
        const int flags = ::fcntl(readFd, F_GETFL);
        if (flags >= 0)
            ::fcntl(readFd, F_SETFL, flags & ~O_NONBLOCK);
    }
    ::ioctl(fd, TIOCEXCL);
    auto open = std::make_shared<OpenPort>(fd, readFd, path);  // unlocks and closes on failure
    if (!ConfigureRaw(fd, open->settings))
        return 0;
    ::tcflush(fd, TCIOFLUSH);
    *port = Ports().Add(std::move(open));
    return 1;
}

uint8_t _Vorx_InitCOM(uint32_t* port)
{
    if (port == nullptr)
        return 0;
    auto open = Ports().Find(*port);
    if (!open)
        return 0;
    ::tcflush(open->fd, TCIOFLUSH);
    return 1;
}

uint8_t _Vorx_CloseCOM(uint32_t* port)
{
    if (port == nullptr)
        return 0;
    auto open = Ports().Remove(*port);
    *port = 0;
    return open ? 1 : 0;
}

uint8_t _Vorx_Transmit(uint32_t port, const uint8_t* data, uint8_t length)
{
    auto open = Ports().Find(port);
    if (!open || (data == nullptr && length > 0))
        return 0;
    // The deadline is only wanted once the port is full: the write comes first,
    // since every moment between an answer and the next byte slows the drive.
    std::optional<Clock::time_point> deadline;
    std::size_t sent = 0;
    while (sent < length) {
        const ssize_t written = ::write(open->fd, data + sent, length - sent);
        if (written > 0) {
            sent += static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return 0;
        if (!deadline)
            deadline = Clock::now() + std::chrono::milliseconds(open->transmitTimeoutMs.load());
        short revents = 0;
        if (!WaitFor(open->fd, POLLOUT, *deadline, revents) || (revents & (POLLHUP | POLLERR | POLLNVAL)))
            return 0;
    }
    return 1;
}

uint8_t _Vorx_Receive(uint32_t port, uint8_t* buffer, uint8_t length)
{
    const auto start = Clock::now();
    auto open = Ports().Find(port);
    if (!open || (buffer == nullptr && length > 0))
        return 0;
    const int timeoutMs = open->receiveTimeoutMs.load();
    const auto deadline = start + std::chrono::milliseconds(timeoutMs);
    std::size_t received = 0;
    // Whole tenths of the time-out: one blocking read that the terminal ends
    // when the first bytes arrive or its read time-out runs out. What is
    // left (a partial block, the rest of the time-out below a tenth, a
    // hang-up) is served by the poll loop below.
    if (length > 0 && open->readFd >= 0 && timeoutMs >= 100 && SetReadTime(*open, timeoutMs / 100)) {
        ssize_t got;
        do {
            got = ::read(open->readFd, buffer, length);
        } while (got < 0 && errno == EINTR);
        if (got > 0)
            received = static_cast<std::size_t>(got);
        else if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return 0;  // EIO/ENXIO: the device has gone
    }
    // The rest of a block has mostly arrived with its start: a read comes
    // before any poll, and a poll (with its timer) only when nothing is there.
    // With no read time-out set, a read of an empty port gives 0, as does
    // the end of file: only after a poll reported bytes does 0 mean the end.
    bool pollSawBytes = false;
    while (received < length) {
        const ssize_t got = ::read(open->fd, buffer + received, length - received);
        if (got > 0) {
            received += static_cast<std::size_t>(got);
            pollSawBytes = false;
            continue;
        }
        if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return 0;  // EIO/ENXIO: the device has gone
        if (got == 0 && pollSawBytes)
            return 0;  // end of file: a hang-up
        short revents = 0;
        if (!WaitFor(open->fd, POLLIN, deadline, revents))
            return 0;
        if (!(revents & POLLIN) && (revents & (POLLHUP | POLLERR | POLLNVAL)))
            return 0;
        pollSawBytes = (revents & POLLIN) != 0;
    }
    return 1;
}

uint8_t _GetVCOMDevices(VComDeviceInfo* devices, int32_t* count)
{
    if (count == nullptr)
        return 0;
    *count = 0;
    if (devices == nullptr)
        return 0;
    int32_t filled = 0;
    for (const VComPortEntry& entry : ListVComPorts()) {
        if (filled == VComMaxDevices)
            break;
        VComDeviceInfo& record = devices[filled++];
        std::memset(&record, 0, sizeof record);
        for (std::size_t i = 0; i < entry.name.size() && i < VComMaxPortNameLength; ++i)
            record.PortName[i] = static_cast<unsigned char>(entry.name[i]);
        record.VendorId = entry.vendorId;
        record.ProductId = entry.productId;
    }
    *count = filled;
    return 1;
}

void VComSetReceiveTimeout(uint32_t port, int milliseconds)
{
    if (auto open = Ports().Find(port))
        open->receiveTimeoutMs = std::max(milliseconds, 0);
}

int VComReceiveTimeout(uint32_t port)
{
    auto open = Ports().Find(port);
    return open ? open->receiveTimeoutMs.load() : -1;
}

void VComSetTransmitTimeout(uint32_t port, int milliseconds)
{
    if (auto open = Ports().Find(port))
        open->transmitTimeoutMs = std::max(milliseconds, 0);
}

void VComDiscardInput(uint32_t port)
{
    auto open = Ports().Find(port);
    if (!open)
        return;
    ::tcflush(open->fd, TCIFLUSH);
    // Bytes still on their way through a pseudo-terminal escape the flush.
    // Bounded, so a peer that never stops sending cannot hold us here.
    uint8_t scratch[256];
    for (int i = 0; i < 256; ++i) {
        const ssize_t got = ::read(open->fd, scratch, sizeof scratch);
        if (got <= 0 && !(got < 0 && errno == EINTR))
            break;
    }
}

bool VComPortGone(uint32_t port)
{
    auto open = Ports().Find(port);
    if (!open)
        return true;
    pollfd entry{open->fd, POLLIN, 0};
    int ready;
    do
        ready = ::poll(&entry, 1, 0);
    while (ready < 0 && errno == EINTR);
    // POLLHUP may come with POLLIN while the last bytes are still unread;
    // those are not worth waiting for on a port that has gone.
    return ready > 0 && (entry.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

bool VComPortReplaced(uint32_t port)
{
    auto open = Ports().Find(port);
    if (!open)
        return false;
    struct stat opened, behindPath;
    if (::fstat(open->fd, &opened) != 0)
        return true;
    if (::stat(open->path.c_str(), &behindPath) != 0)
        return true;
    return opened.st_dev != behindPath.st_dev || opened.st_ino != behindPath.st_ino ||
           opened.st_rdev != behindPath.st_rdev;
}
