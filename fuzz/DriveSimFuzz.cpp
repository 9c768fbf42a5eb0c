// The simulated drive's byte handling on any byte stream from a host: the
// drive (loaded with the small test dictionary) serves the input through a
// socket until its end, answering whatever it makes of it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <sys/socket.h>
#include <unistd.h>

#include "od/EdsReader.h"
#include "sim/DriveSim.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Dictionary* dictionary = [] {
        auto* loaded = new Dictionary;
        if (!ParseEdsFile(std::string(TESSALINE_SOURCE_DIR) + "/tests/sim/drive.eds", *loaded).Ok)
            std::abort();
        return loaded;
    }();
    if (size > 16384)
        return 0;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        std::abort();
    // Room for every answer, so the drive never waits for the reader.
    const int room = 4 << 20;
    ::setsockopt(ends[0], SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
    ::setsockopt(ends[1], SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
    ::setsockopt(ends[1], SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
    ::setsockopt(ends[0], SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
    size_t sent = 0;
    while (sent < size) {
        const ssize_t n = ::write(ends[1], data + sent, size - sent);
        if (n <= 0)
            std::abort();
        sent += static_cast<size_t>(n);
    }
    ::shutdown(ends[1], SHUT_WR);

    DriveSim drive;
    drive.LoadDictionary(*dictionary);
    drive.SetTranscriptLimit(16);
    drive.SetInnerTimeout(1000);  // the input is all there: only its end stops a read
    drive.ServeUntilClosed(ends[0]);
    (void)drive.Transcript();
    ::close(ends[0]);
    ::close(ends[1]);
    return 0;
}
