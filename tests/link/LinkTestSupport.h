// A link session on a simulated drive behind a virtual port, and short
// spellings for the transcript the drive keeps.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "link/Vorxmaster.h"
#include "sim/SimulatedPort.h"

// Dictionary file for the simulated drive, under the source directory given by
// TESSALINE_SOURCE_DIR; SetUp passes it to port.Start.
inline std::string DriveEds() { return std::string(TESSALINE_SOURCE_DIR) + "/tests/sim/drive.eds"; }

// H and D tag a transcript transfer as sent by the host or by the drive; the bool is the FromHost
// field that Describe reads.
inline SimTransfer H(std::vector<uint8_t> bytes) { return {true, std::move(bytes)}; }
inline SimTransfer D(std::vector<uint8_t> bytes) { return {false, std::move(bytes)}; }

// Two upper-case digits and a space per byte, so {0x06, 0xA0} gives "06 A0 "; the trailing space
// lets Describe close each block with "} ".
inline std::string Hex(const std::vector<uint8_t>& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string text;
    for (uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
        text += ' ';
    }
    return text;
}

inline std::string Describe(const std::vector<SimTransfer>& transfers)
{
    std::string text;
    for (const auto& t : transfers)
        text += (t.FromHost ? "H{ " : "D{ ") + Hex(t.Bytes) + "} ";
    return text;
}

// Polls every millisecond and checks the condition before the deadline, so a condition already
// true returns true even with a zero time-out; false comes only once the deadline has passed.
inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class LinkTest : public ::testing::Test {
protected:
    // The port must have started the drive before the link can open its name; an ASSERT failure
    // here skips the test body.
    void SetUp() override
    {
        std::string message;
        ASSERT_TRUE(port.Start(DriveEds(), &message)) << message;
        ASSERT_TRUE(link.OpenPort(port.Name16()));
        link.InitPort();
        // Generous, so answers are never missed on a busy machine; tests of
        // time-outs shorten it.
        link.SetReceiveTimeout(2000);
        Drive().SetInnerTimeout(2000);
    }

    void TearDown() override
    {
        link.ClosePort();
        port.Drive().Stop();
    }

    DriveSim& Drive() { return port.Drive(); }

    // Waits for the drive to finish `count` operations and gives the transcript.
    std::vector<SimExchange> Finished(size_t count)
    {
        // EXPECT rather than ASSERT: on a time-out the partial transcript is still returned, and
        // the caller's size check reports the gap.
        EXPECT_TRUE(Drive().WaitForFinished(count, 5000)) << "the drive did not finish " << count << " operations";
        return Drive().Transcript();
    }

    // count is the size of the whole transcript, which grows across calls unless cleared, so a
    // test doing several operations passes its running total; only the last exchange is compared.
    void ExpectExchange(const std::vector<SimTransfer>& expected, size_t count = 1)
    {
        const auto transcript = Finished(count);
        ASSERT_EQ(transcript.size(), count);
        EXPECT_EQ(transcript.back().Transfers, expected)
            << "got      " << Describe(transcript.back().Transfers) << "\nexpected " << Describe(expected);
    }

    // Declared before link, so link is destroyed first.
    SimulatedPort port{"vlinktst"};
    Vorxmaster link;
};
