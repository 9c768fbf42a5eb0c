/*
 * Tests the virtual COM link against a real pseudo-terminal. Each test opens the configured port
 * "vtest0" with _Vorx_OpenCOM and moves data with _Vorx_Transmit and _Vorx_Receive. It then checks
 * the bytes, times and results seen at the terminal's master side through PtyPeer. Before each
 * test, the fixture points the virtual-ports variable at the pty's slave path, and afterwards it
 * closes every handle it opened, so no port state carries between tests. Timing checks allow a few
 * milliseconds below each time-out and a loose bound above it.
 */
#include "vcom/VComLink.h"

#include "vcom/PtyPeer.h"
#include "vcom/VirtualPortsEnv.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <chrono>
#include <future>
#include <numeric>

namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so changes to the wall clock cannot distort the time-out checks.
long long MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// One virtual port "vtest0" on a fresh pseudo-terminal.
class VComPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion in SetUp stops the test body, so a missing pty is reported here and
        // not as unrelated failures later.
        ASSERT_TRUE(m_peer.ok()) << "no pseudo-terminal available";
        // The entry has the form name=path:vendor:product, which is the same form the listing
        // tests parse.
        m_env.Set("vtest0=" + m_peer.slavePath() + ":1A2B:00C4");
    }
    void TearDown() override
    {
        // Handles that a test already closed itself stay in the list and are passed here again.
        for (uint32_t& handle : m_handles)
            _Vorx_CloseCOM(&handle);
    }

    uint32_t Open()
    {
        uint32_t handle = 0;
        // A zero result means no handle, and only handles that opened successfully are recorded
        // for TearDown.
        if (_Vorx_OpenCOM(u"vtest0", &handle) == 0)
            return 0;
        m_handles.push_back(handle);
        return handle;
    }

    PtyPeer m_peer;
    VirtualPortsEnv m_env{""};
    std::vector<uint32_t> m_handles;
};

TEST_F(VComPortTest, BytesTravelBothWaysUnchanged)
{
    // If the port were left cooked, the terminal would translate or swallow the control bytes in
    // the transfer below.
    m_peer.MakeSlaveCooked();  // opening must make the port raw itself
    const uint32_t port = Open();
    ASSERT_NE(port, 0u);
    // InitCOM takes the handle by pointer, so it gets a copy and port keeps its value whatever the
    // call writes.
    uint32_t initHandle = port;
    EXPECT_NE(_Vorx_InitCOM(&initHandle), 0);
    // Opening alone must set the default receive time-out.
    EXPECT_EQ(VComReceiveTimeout(port), VComDefaultReceiveTimeoutMs);

    // All 255 byte values that fit one transfer, control characters included:
    // a cooked terminal would eat or translate 0x03, 0x0D, 0x11, 0x13.
    std::vector<uint8_t> out(255);
    // Counting from a uint8_t zero gives the values 0 to 254; 0xFF is not sent.
    std::iota(out.begin(), out.end(), uint8_t{0});
    EXPECT_NE(_Vorx_Transmit(port, out.data(), 255), 0);
    EXPECT_EQ(m_peer.Read(255), out);

    // The reply is the reversed sequence, 254 down to 0, so an echo of the transmitted bytes would
    // not pass.
    std::vector<uint8_t> in(out.rbegin(), out.rend());
    VComSetReceiveTimeout(port, 5000);
    ASSERT_TRUE(m_peer.Write(in));
    std::vector<uint8_t> got(255);
    EXPECT_NE(_Vorx_Receive(port, got.data(), 255), 0);
    EXPECT_EQ(got, in);
}

TEST_F(VComPortTest, ReceiveGivesUpAfterItsTimeout)
{
    const uint32_t port = Open();
    ASSERT_NE(port, 0u);
    uint8_t byte = 0;

    VComSetReceiveTimeout(port, 80);
    EXPECT_EQ(VComReceiveTimeout(port), 80);
    auto start = Clock::now();
    EXPECT_EQ(_Vorx_Receive(port, &byte, 1), 0);
    // 75 leaves 5 ms of clock slack below the 80 ms time-out.
    EXPECT_GE(MsSince(start), 75);
    EXPECT_LT(MsSince(start), 2000);

    // Three of five bytes is a failure, and only after the whole time-out.
    VComSetReceiveTimeout(port, 150);
    // Only three bytes arrive, so the five-byte receive must wait the full 150 ms and then fail.
    ASSERT_TRUE(m_peer.Write({1, 2, 3}));
    uint8_t five[5] = {};
    start = Clock::now();
    EXPECT_EQ(_Vorx_Receive(port, five, 5), 0);
    EXPECT_GE(MsSince(start), 145);
    EXPECT_LT(MsSince(start), 2000);

    // A negative time-out is stored as 0, and with nothing waiting the receive must return at
    // once.
    VComSetReceiveTimeout(port, -5);
    EXPECT_EQ(VComReceiveTimeout(port), 0);
    start = Clock::now();
    EXPECT_EQ(_Vorx_Receive(port, &byte, 1), 0);
    EXPECT_LT(MsSince(start), 1000);
}

TEST_F(VComPortTest, ReceiveCollectsBytesArrivingInPieces)
{
    const uint32_t port = Open();
    ASSERT_NE(port, 0u);
    VComSetReceiveTimeout(port, 5000);
    // The receive runs on another thread, so it is already waiting while the six bytes arrive in
    // three separate writes.
    auto receive = std::async(std::launch::async, [port] {
        std::vector<uint8_t> got(6);
        const bool ok = _Vorx_Receive(port, got.data(), 6) != 0;
        return std::make_pair(ok, got);
    });
    ASSERT_TRUE(m_peer.Write({1, 2}));
    ASSERT_TRUE(m_peer.Write({3, 4, 5}));
    ASSERT_TRUE(m_peer.Write({6, 7}));
    auto [ok, got] = receive.get();
    EXPECT_TRUE(ok);
    EXPECT_EQ(got, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    // The surplus byte stays for the next receive.
    uint8_t next = 0;
    // The seventh byte was written but not requested by the first receive.
    EXPECT_NE(_Vorx_Receive(port, &next, 1), 0);
    EXPECT_EQ(next, 7);
}

TEST_F(VComPortTest, HangUpFailsAWaitingReceiveAtOnce)
{
    const uint32_t port = Open();
    ASSERT_NE(port, 0u);
    // The 20 s time-out is far beyond the 5 s bound, so only detecting the hang-up can make the
    // receive return in time.
    VComSetReceiveTimeout(port, 20000);
    const auto start = Clock::now();
    auto receive = std::async(std::launch::async, [port] {
        uint8_t buffer[4];
        return _Vorx_Receive(port, buffer, 4);
    });
    // One of the four requested bytes arrives first, so the receive is part-way through when the
    // master closes.
    ASSERT_TRUE(m_peer.Write({9}));
    m_peer.CloseMaster();
    ASSERT_EQ(receive.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(receive.get(), 0);
    EXPECT_LT(MsSince(start), 5000);

    // Later transfers on the dead port fail as quickly.
    uint8_t byte = 0x55;
    auto again = Clock::now();
    EXPECT_EQ(_Vorx_Receive(port, &byte, 1), 0);
    EXPECT_LT(MsSince(again), 5000);
}

TEST_F(VComPortTest, BusyPortRefusesASecondOpenUntilClosed)
{
    uint32_t first = Open();
    ASSERT_NE(first, 0u);
    int exclusive = 0;
    // TIOCGEXCL reads the terminal's exclusive-mode flag, which opening must set.
    ASSERT_EQ(::ioctl(m_peer.slave(), TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 1);

    // A nonzero start value shows that a failed open writes 0 to the handle.
    uint32_t second = 12345;
    EXPECT_EQ(_Vorx_OpenCOM(u"vtest0", &second), 0);
    EXPECT_EQ(second, 0u);

    EXPECT_NE(_Vorx_CloseCOM(&first), 0);
    EXPECT_EQ(first, 0u);
    // The flag would lock out the next opener that is not root.
    ASSERT_EQ(::ioctl(m_peer.slave(), TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);

    const uint32_t third = Open();
    EXPECT_NE(third, 0u);
}

TEST_F(VComPortTest, DiscardDropsStaleInput)
{
    const uint32_t port = Open();
    ASSERT_NE(port, 0u);
    ASSERT_TRUE(m_peer.Write({0xEE, 0xEE, 0xEE}));
    // Waiting until the bytes are readable at the slave ensures the discard has pending input to
    // drop.
    ASSERT_TRUE(m_peer.WaitSlaveReadable());
    VComDiscardInput(port);

    ASSERT_TRUE(m_peer.Write({0xA0}));
    VComSetReceiveTimeout(port, 5000);
    uint8_t byte = 0;
    EXPECT_NE(_Vorx_Receive(port, &byte, 1), 0);
    EXPECT_EQ(byte, 0xA0);
}

TEST_F(VComPortTest, HandlesThatAreNotOpenFailCleanly)
{
    uint8_t byte = 0;
    // These are zero, an unused number and all ones; none of them was returned by OpenCOM in this
    // test.
    for (uint32_t handle : {0u, 7777u, 0xFFFFFFFFu}) {
        uint32_t copy = handle;
        EXPECT_EQ(_Vorx_Transmit(handle, &byte, 1), 0);
        EXPECT_EQ(_Vorx_Receive(handle, &byte, 1), 0);
        EXPECT_EQ(_Vorx_InitCOM(&copy), 0);
        EXPECT_EQ(_Vorx_CloseCOM(&copy), 0);
        EXPECT_EQ(VComReceiveTimeout(handle), -1);
        // These two calls return nothing, so the test only checks that they come back.
        VComSetReceiveTimeout(handle, 10);
        VComDiscardInput(handle);
    }
    EXPECT_EQ(_Vorx_InitCOM(nullptr), 0);
    EXPECT_EQ(_Vorx_CloseCOM(nullptr), 0);

    // A handle stays dead after its port was closed.
    uint32_t port = Open();
    ASSERT_NE(port, 0u);
    const uint32_t stale = port;
    _Vorx_CloseCOM(&port);
    EXPECT_EQ(_Vorx_Transmit(stale, &byte, 1), 0);
}

TEST_F(VComPortTest, NamesThatAreNoPortDoNotOpen)
{
    const char16_t tooLong[12] = u"ttyUSB12345";  // no NUL within ten characters
    // The names are empty, climb out of the device directory, name nothing configured, carry a
    // non-ASCII character, or run past the length limit.
    const char16_t* names[] = {u"", u"..", u"../null", u"nosuchtty9", u"vtest\u00e9", tooLong};
    for (const char16_t* name : names) {
        uint32_t handle = 99;
        EXPECT_EQ(_Vorx_OpenCOM(name, &handle), 0);
        EXPECT_EQ(handle, 0u);
    }
    uint32_t handle = 0;
    EXPECT_EQ(_Vorx_OpenCOM(nullptr, &handle), 0);
    EXPECT_EQ(_Vorx_OpenCOM(u"vtest0", nullptr), 0);
    // Not a terminal: refused rather than treated as a port.
    m_env.Set("vfile=/dev/null:0001:0002");
    // /dev/null exists and opens, but it is not a terminal.
    EXPECT_EQ(_Vorx_OpenCOM(u"vfile", &handle), 0);
}

}  // namespace
