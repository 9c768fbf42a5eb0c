// The far end of a virtual port: a pseudo-terminal whose slave the library
// opens as the port while the test talks on the master. The peer keeps its
// own slave descriptor open so the master never sees EIO between opens.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

class PtyPeer {
public:
    PtyPeer()
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            return;
        const char* name = ::ptsname(m_master);
        if (name == nullptr)
            return;
        m_slavePath = name;
        m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        MakeRaw(m_master);
        MakeRaw(m_slave);
    }
    ~PtyPeer()
    {
        CloseMaster();
        if (m_slave >= 0)
            ::close(m_slave);
    }
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    bool ok() const { return m_master >= 0 && m_slave >= 0; }
    const std::string& slavePath() const { return m_slavePath; }
    int slave() const { return m_slave; }

    bool Write(const std::vector<uint8_t>& bytes)
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    // Reads until `count` bytes came or the deadline passed.
    std::vector<uint8_t> Read(std::size_t count, int timeoutMs = 5000)
    {
        std::vector<uint8_t> bytes;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (bytes.size() < count) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now()).count();
            pollfd entry{m_master, POLLIN, 0};
            if (left <= 0 || ::poll(&entry, 1, static_cast<int>(left)) <= 0)
                break;
            uint8_t chunk[512];
            const ssize_t n = ::read(m_master, chunk, std::min(sizeof chunk, count - bytes.size()));
            if (n <= 0)
                break;
            bytes.insert(bytes.end(), chunk, chunk + n);
        }
        return bytes;
    }

    // True once input waits on the slave side, where the port reads it.
    bool WaitSlaveReadable(int timeoutMs = 5000)
    {
        pollfd entry{m_slave, POLLIN, 0};
        return ::poll(&entry, 1, timeoutMs) == 1 && (entry.revents & POLLIN);
    }

    // Puts the port side back into a terminal's usual cooked, echoing mode.
    void MakeSlaveCooked()
    {
        termios settings;
        if (::tcgetattr(m_slave, &settings) != 0)
            return;
        settings.c_iflag |= ICRNL | IXON;
        settings.c_oflag |= OPOST | ONLCR;
        settings.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
        ::tcsetattr(m_slave, TCSANOW, &settings);
    }

    void CloseMaster()
    {
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
    }

private:
    static void MakeRaw(int fd)
    {
        termios settings;
        if (fd < 0 || ::tcgetattr(fd, &settings) != 0)
            return;
        ::cfmakeraw(&settings);
        ::tcsetattr(fd, TCSANOW, &settings);
    }

    int m_master = -1;
    int m_slave = -1;
    std::string m_slavePath;
};
