// The polling thread against a simulated drive: which pages and rows a pass
// reads, in which order, the texts it writes, and the hand-over of the link.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

#include "link/GetValThread.h"
#include "util/HexText.h"
#include "link/LinkProtocol.h"
#include "link/LinkState.h"
#include "link/Polling.h"
#include "pages/PollTarget.h"
#include "sim/SimulatedPort.h"

namespace {

using namespace std::chrono_literals;

// Polls `condition` every millisecond until it holds or the deadline passes, checking once more
// after the deadline. It returns false only on a real timeout.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return condition();
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A drive object whose DataSize is the byte length of `value`. The attributes combine an access
// flag and a type flag, and the poller goes by the type flag to turn the bytes into text.
SimObject Object(uint16_t attributes, std::vector<uint8_t> value)
{
    SimObject object;
    object.DataSize = static_cast<uint32_t>(value.size());
    object.Attributes = attributes;
    object.Value = std::move(value);
    return object;
}

// A grid row with the number, index, sub-index and value columns set. The value is empty unless
// given.
GridRow Row(const std::string& number, const std::string& index, const std::string& sub,
            const std::string& value = "")
{
    GridRow row;
    row[ColNumber] = number;
    row[ColIndex] = index;
    row[ColSub] = sub;
    row[ColValue] = value;
    return row;
}

// The object address of every read-object exchange, in order.
std::vector<uint16_t> ReadIndexes(const std::vector<SimExchange>& transcript)
{
    std::vector<uint16_t> indexes;
    for (const SimExchange& exchange : transcript) {
        if (exchange.Command != LinkProtocol::CmdReadObject)
            continue;
        const std::vector<uint8_t> bytes = exchange.Received();
        // The first received byte is skipped and bytes 1 and 2 give the index low byte first. For
        // example {x, 0x01, 0x30, y} gives 0x3001. Shorter messages are ignored.
        if (bytes.size() >= 4)
            indexes.push_back(static_cast<uint16_t>(bytes[1] | bytes[2] << 8));
    }
    return indexes;
}

// Opens the global Link on a simulated drive that holds six test objects, one of them at sub-index
// 2. Polling starts suspended, and each test calls ResumePolling itself.
class PollingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::unsetenv("TESSALINE_VIRTUAL_PORTS");
        std::string message;
        ASSERT_TRUE(port.Start(std::string(TESSALINE_SOURCE_DIR) + "/data/dictionary/1A2B00C4.eds", &message))
            << message;
        DriveSim& drive = port.Drive();
        // Worked example: the I16 bytes {0xFE, 0xFF} are -2. That shows as "-2" in decimal and as
        // the 64-bit "fffffffffffffffe" in radix 16. The U8 0xFF shows as "255" or "ff".
        drive.SetObject(0x3000, 0, Object(Attr::ReadOnly | Attr::U8, {0xFF}));
        drive.SetObject(0x3001, 0, Object(Attr::ReadWrite | Attr::I16, {0xFE, 0xFF}));
        drive.SetObject(0x3002, 0, Object(Attr::ReadOnly | Attr::F32, {0x00, 0x00, 0xC0, 0x3F}));  // 1.5
        drive.SetObject(0x3003, 0, Object(Attr::ReadOnly | Attr::Text, {'a', 'b', 'c'}));
        drive.SetObject(0x3004, 0, Object(Attr::ReadOnly | Attr::U8, {7}));
        drive.SetObject(0x3005, 2, Object(Attr::ReadOnly | Attr::U32, {1, 0, 0, 0}));
        ASSERT_TRUE(Link.OpenPort(port.Name16()));
        Link.InitPort();
        // Generous, so a late answer on a busy machine is never given up
        // and left half-done in the drive.
        Link.SetReceiveTimeout(2000);
        Connected = true;
        // A 10 ms gap between passes keeps the tests fast. TearDown puts back 1000.
        RefreshPeriod = 10;
        PollingEnabled = false;
    }

    // Polling stops first, so the thread no longer touches the pages. The non-owning PollTargets
    // are then cleared before `pages` frees them. The globals and the refresh marks are reset for
    // the next test.
    void TearDown() override
    {
        polling.Stop();
        for (auto& target : PollTargets)
            target = nullptr;
        Link.ClosePort();
        Connected = false;
        PollingEnabled = false;
        RefreshPeriod = 1000;
        for (auto& mark : PageRefreshed)
            mark = false;
    }

    // A page at `pageOrder` (1 to 30) with these rows, registered for polling.
    PollTarget& Page(int pageOrder, std::vector<GridRow> rows, bool showing = true)
    {
        // The page order picks a page code through PageTable, and the code can differ from the
        // order: order 1 is code 2 and order 4 is code 1. Row 0 of the grid is the header, so data
        // rows start at 1.
        auto target = std::make_unique<PollTarget>();
        target->PageCode = PageTable[pageOrder - 1].PageCode;
        target->Showing = showing;
        target->Rows.SetRowCount(static_cast<int>(rows.size()) + 1);
        for (size_t r = 0; r < rows.size(); ++r)
            target->Rows.SetRow(static_cast<int>(r) + 1, rows[r]);
        // PollTargets holds only a raw pointer, and `pages` owns the page.
        PollTargets[pageOrder - 1] = target.get();
        pages.push_back(std::move(target));
        return *pages.back();
    }

    // Refresh marks are indexed by page code minus one.
    bool Refreshed(int pageCode) const { return PageRefreshed[pageCode - 1]; }

    SimulatedPort port{"vpoll0"};
    std::vector<std::unique_ptr<PollTarget>> pages;
    GetVal polling;  // declared last: stopped before the pages go
};

TEST_F(PollingTest, ReadsShowingPagesInPageOrderAndMarksThem)
{
    PollTarget& basic = Page(1, {Row("1", "3000", "00"), Row("2", "3001", "00")});  // PageCode 2
    basic.Radix = 16;
    Page(2, {Row("1", "3004", "00")}, false);                                        // hidden
    PollTarget& error = Page(4, {Row("1", "3002", "00")});                           // PageCode 1, read fourth
    PollTarget& empty = Page(5, {});                                                 // PageCode 5
    PollTarget& inlinePage = Page(28, {Row("1", "3003", "00"), Row("2", "3005", "02")});
    std::atomic<int> written{0};
    error.ValuesWritten = [&] { ++written; };

    // Polling must be resumed, besides started, before any pass runs.
    ResumePolling();
    polling.Start();
    // Three passes are needed so the transcript check below sees the order repeat.
    ASSERT_TRUE(WaitFor([&] { return polling.PassCount() >= 3; }));
    polling.Stop();

    EXPECT_EQ(basic.Rows.Cell(ColValue, 1), "ff");
    EXPECT_EQ(basic.Rows.Cell(ColValue, 2), "fffffffffffffffe");
    EXPECT_EQ(error.Rows.Cell(ColValue, 1), "1.5");
    EXPECT_EQ(inlinePage.Rows.Cell(ColValue, 1), "abc");
    EXPECT_EQ(inlinePage.Rows.Cell(ColValue, 2), "1");
    EXPECT_EQ(empty.Rows.Cell(ColValue, 1), "");
    // ValuesWritten fires once per pass of that page.
    EXPECT_GE(written, 3);

    EXPECT_TRUE(Refreshed(2));
    EXPECT_TRUE(Refreshed(1));
    EXPECT_TRUE(Refreshed(5)) << "an empty showing page is marked";
    EXPECT_FALSE(Refreshed(3)) << "a hidden page is not";
    // No code beyond the registered pages gets a mark.
    for (int code = 6; code <= 27; ++code)
        EXPECT_FALSE(Refreshed(code)) << code;

    const std::vector<uint16_t> reads = ReadIndexes(port.Drive().Transcript());
    // One pass in page order: order 1 (3000, 3001), hidden order 2 skipped, order 4 (3002), empty
    // order 5, then order 28 (3003, 3005). Every read must fit this cycle exactly, so 0x3004 and
    // any extra read fail the test.
    const std::vector<uint16_t> pass{0x3000, 0x3001, 0x3002, 0x3003, 0x3005};
    ASSERT_GE(reads.size(), 3 * pass.size());
    for (size_t i = 0; i < reads.size(); ++i)
        ASSERT_EQ(reads[i], pass[i % pass.size()]) << "read " << i;
}

TEST_F(PollingTest, SkipsRowsThatAreNotLiveOrNotReadable)
{
    // Only rows 1 and 6 may be read. Row 2 has no number, row 3 is the SkipRow, row 4 has an index
    // that is not hex, and row 5 has no sub-index. Each of these keeps its text. Row 6 names an
    // object the drive lacks.
    PollTarget& page = Page(29, {Row("1", "3000", "00"),
                                 Row("", "3001", "00", "blank number"),
                                 Row("3", "3002", "00", "being typed"),
                                 Row("4", "zz", "00", "bad index"),
                                 Row("5", "3003", "", "no sub-index"),
                                 Row("6", "3FFF", "00")});
    page.SkipRow = 3;
    ResumePolling();
    polling.Start();
    ASSERT_TRUE(WaitFor([&] { return page.Rows.Cell(ColValue, 6) == "#ERROR" && polling.PassCount() >= 2; }));

    // Without a radix set, the value is shown in decimal.
    EXPECT_EQ(page.Rows.Cell(ColValue, 1), "255");
    EXPECT_EQ(page.Rows.Cell(ColValue, 2), "blank number");
    EXPECT_EQ(page.Rows.Cell(ColValue, 3), "being typed");
    EXPECT_EQ(page.Rows.Cell(ColValue, 4), "bad index");
    EXPECT_EQ(page.Rows.Cell(ColValue, 5), "no sub-index");
    for (uint16_t index : ReadIndexes(port.Drive().Transcript()))
        EXPECT_TRUE(index == 0x3000 || index == 0x3FFF) << std::hex << index;

    // The error stays until a read of the row succeeds.
    port.Drive().SetObject(0x3FFF, 0, Object(Attr::ReadOnly | Attr::I8, {0x80}));
    // The I8 byte 0x80 is -128. A successful read replaces "#ERROR".
    EXPECT_TRUE(WaitFor([&] { return page.Rows.Cell(ColValue, 6) == "-128"; }));
}

TEST_F(PollingTest, ValueReadBeforeRowsChangedNeverLands)
{
    PollTarget& page = Page(3, {Row("1", "3000", "00")});
    std::mutex lock;
    std::vector<std::string> texts;
    // Records row 1's value text on every change to it, so even a briefly landed stale value is
    // caught.
    page.Rows.SetChangeListener([&](int first, int, bool) {
        if (first != 1)
            return;
        std::lock_guard guard(lock);
        texts.push_back(page.Rows.Cell(ColValue, 1));
    });
    // Hold the value answer of the first read until the row has changed.
    port.Drive().AddStepFault({LinkProtocol::CmdReadObject, 4, SimFaultAction::Hold});
    ResumePolling();
    polling.Start();
    // Waits until the held exchange is under way, so the read of 3000 is in flight when the row
    // changes.
    ASSERT_TRUE(WaitFor([&] {
        const auto transcript = port.Drive().Transcript();
        return !transcript.empty() && transcript[0].Transfers.size() >= 7;
    }));
    // Row 1 now names 3001 while the old read is still held.
    page.Rows.SetRow(1, Row("1", "3001", "00"));
    port.Drive().ReleaseHold();
    // The new row settles on 3001's value, and the 255 of the old read must never appear in
    // between.
    ASSERT_TRUE(WaitFor([&] { return page.Rows.Cell(ColValue, 1) == "-2"; }));
    polling.Stop();
    std::lock_guard guard(lock);
    for (const std::string& text : texts)
        EXPECT_NE(text, "255") << "the old row's value reached the new row";
}

// Twelve rows on each of two pages, a 1 ms answer delay and a 1 ms refresh period keep the link
// almost always busy. Suspends therefore land at every point of an exchange.
TEST_F(PollingTest, SuspendPollingKeepsThePollingThreadOffTheLink)
{
    std::vector<GridRow> rows;
    for (int r = 1; r <= 12; ++r)
        rows.push_back(Row(std::to_string(r), r % 2 ? "3000" : "3002", "00"));
    Page(1, rows);
    Page(24, rows);
    port.Drive().SetAnswerDelay(1);
    RefreshPeriod = 1;
    ResumePolling();
    polling.Start();

    // The fixed seed makes the sleep pattern the same on every run.
    std::mt19937 random(7);
    for (int round = 0; round < 25; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 15));
        SuspendPolling();
        const size_t started = port.Drive().Transcript().size();
        // An exchange already started may finish after the suspend. `started` counts it, so only
        // exchanges begun later would fail the check below.
        EXPECT_TRUE(port.Drive().WaitForFinished(started, 5000)) << "round " << round;
        for (int code = 1; code <= PageCodeCount; ++code)
            ASSERT_FALSE(Refreshed(code)) << "round " << round;
        std::this_thread::sleep_for(20ms);
        // Twenty quiet milliseconds with no new exchange show the suspend holds.
        ASSERT_EQ(port.Drive().Transcript().size(), started) << "an exchange started while suspended, round " << round;
        for (int code = 1; code <= PageCodeCount; ++code)
            ASSERT_FALSE(Refreshed(code)) << "round " << round;
        ResumePolling();
    }
    // Two suspends and one resume: polling runs again.
    SuspendPolling();
    SuspendPolling();
    const size_t before = port.Drive().Transcript().size();
    ResumePolling();
    // More than five new exchanges show the thread is reading again.
    EXPECT_TRUE(WaitFor([&] { return port.Drive().Transcript().size() > before + 5; }));
}

// A drive that never answers the reads of one object (a page lists an
// object the drive's firmware lacks): that row shows "#ERROR" in every pass,
// and every other row of the page is read in every pass.
TEST_F(PollingTest, ARowWhoseReadsGoUnansweredCostsOnlyItself)
{
    // Rows 1 to 8 name objects 0x3101 to 0x3108 holding 11 to 18. The index text is decimal `3100
    // + r`, which read as hex is the same digits, e.g. "3104" is 0x3104.
    constexpr int rowCount = 8;
    constexpr int droppedRow = 4;
    std::vector<GridRow> rows;
    for (int r = 1; r <= rowCount; ++r) {
        const uint16_t index = static_cast<uint16_t>(0x3100 + r);
        port.Drive().SetObject(index, 0, Object(Attr::ReadOnly | Attr::U8, {static_cast<uint8_t>(10 + r)}));
        rows.push_back(Row(std::to_string(r), std::to_string(3100 + r), "00"));
    }
    // The drive never answers reads of 0x3104 sub 0, row 4.
    port.Drive().DropRead(0x3100 + droppedRow, 0);
    PollTarget& page = Page(3, rows);

    // Each pass starts from blank cells, so a pass shows only what it read.
    GetVal::SetPageReadHook([](PollTarget& target) {
        for (int r = 1; r < target.Rows.RowCount(); ++r)
            target.Rows.SetCell(ColValue, r, "");
    });
    // Removes the hook at scope exit, so a failed ASSERT cannot leave it installed for later
    // tests.
    struct Unhook {
        ~Unhook() { GetVal::SetPageReadHook(nullptr); }
    } unhook;
    std::mutex lock;
    std::vector<std::vector<std::string>> passes;
    // Takes a snapshot of all eight texts after each pass of the page.
    page.ValuesWritten = [&] {
        std::vector<std::string> texts;
        for (int r = 1; r <= rowCount; ++r)
            texts.push_back(page.Rows.Cell(ColValue, r));
        std::lock_guard guard(lock);
        passes.push_back(texts);
    };
    ResumePolling();
    polling.Start();
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard guard(lock);
        return passes.size() >= 3;
    }, 30000));
    polling.Stop();

    std::lock_guard guard(lock);
    for (size_t pass = 0; pass < passes.size(); ++pass) {
        for (int r = 1; r <= rowCount; ++r) {
            const std::string expected = r == droppedRow ? "#ERROR" : std::to_string(10 + r);
            EXPECT_EQ(passes[pass][r - 1], expected) << "pass " << pass << ", row " << r;
        }
    }
}

// The same drive, its dropped row the last of the pass: a write handed the
// link right after that row (as a page's write is, between passes) is taken,
// not refused for an answer the drive is never going to give.
TEST_F(PollingTest, AWriteAfterARowWhoseReadWentUnansweredIsTaken)
{
    // The dropped object is the last row, so the pass ends with an answer still owed. The 300 ms
    // receive timeout and the 1000 ms refresh period leave a wide gap between passes for the
    // write.
    port.Drive().SetObject(0x3101, 0, Object(Attr::ReadWrite | Attr::U8, {1}));
    port.Drive().SetObject(0x3102, 0, Object(Attr::ReadOnly | Attr::U8, {2}));
    port.Drive().DropRead(0x3102, 0);
    Page(3, {Row("1", "3101", "00"), Row("2", "3102", "00")});
    Link.SetReceiveTimeout(300);
    RefreshPeriod = 1000;
    ResumePolling();
    polling.Start();
    for (uint8_t value = 20; value < 23; ++value) {
        SCOPED_TRACE(value);
        // Handed the link while the dropped read's answer may still come; a
        // hand-over that came after the next pass's first read is given again.
        bool heldBack = false;
        // Waits until an answer is owed, then suspends. If the owed answer cleared in between, it
        // resumes and tries again, at most 20 times.
        for (int attempt = 0; attempt < 20 && !heldBack; ++attempt) {
            ASSERT_TRUE(WaitFor([] { return Link.AnswerOwed(); }, 30000));
            SuspendPolling();
            heldBack = Link.AnswerOwed();
            if (!heldBack)
                ResumePolling();
        }
        ASSERT_TRUE(heldBack);
        COData data;
        data.SetU8(value);
        // The write is accepted even though the dropped read's answer is still owed.
        EXPECT_TRUE(Link.WriteObject(0x3101, 0, data));
        EXPECT_EQ(port.Drive().Value(0x3101, 0), std::vector<uint8_t>{value});
        ResumePolling();
    }
}

// A download takes the link and then suspends polling while the GUI thread
// hands the link back (a page's write ends): however the two meet, polling
// is off for as long as the link is held.
TEST(HandOver, AResumeMeetingAHoldNeverLeavesPollingOnDuringIt)
{
    std::atomic<bool> done{false};
    std::atomic<long> resumes{0};
    // Stands in for the GUI thread, resuming as fast as it can while the main loop holds the link.
    std::thread gui([&] {
        while (!done) {
            ResumePolling();
            ++resumes;
        }
    });
    int onWhileHeld = 0;
    // Runs up to 300000 rounds, ending at the first sample that finds polling on while the link is
    // held.
    for (int round = 0; round < 300000 && onWhileHeld == 0; ++round) {
        Link.Hold();
        SuspendPolling();
        for (int look = 0; look < 20; ++look)
            onWhileHeld += PollingEnabled ? 1 : 0;
        Link.Release();
    }
    done = true;
    gui.join();
    // The final suspend leaves polling off for later tests, since the GUI thread's last resume may
    // have turned it on.
    SuspendPolling();
    EXPECT_EQ(onWhileHeld, 0);
    // Shows the GUI thread really ran alongside the holds.
    EXPECT_GT(resumes, 0);
}

// Without a drive, with polling suspended or no page showing the thread
// sleeps without passes; each of the three coming true wakes it.
TEST_F(PollingTest, SleepsUntilConnectedEnabledAndAPageShows)
{
    // The page starts hidden with no drive connected. Connecting and resuming each wake the
    // thread, which counts another idle wait and runs no pass.
    PollTarget& page = Page(1, {Row("1", "3000", "00")}, false);
    Connected = false;
    polling.Start();
    struct Step {
        const char* What;
        std::function<void()> Change;
    };
    const Step steps[] = {
        {"connected", [] { Connected = true; }},
        {"polling resumed", [] { ResumePolling(); }},
    };
    for (const Step& step : steps) {
        const int waits = polling.IdleWaits();
        step.Change();
        // Each change must wake the sleeping thread, seen as one more idle wait.
        ASSERT_TRUE(WaitFor([&] { return polling.IdleWaits() > waits; })) << step.What;
        EXPECT_EQ(polling.PassCount(), 0) << step.What;
    }
    EXPECT_TRUE(port.Drive().Transcript().empty());
    page.Showing = true;
    // Showing the page is the last condition, so it brings the first pass and the mark of code 2.
    ASSERT_TRUE(WaitFor([&] { return page.Rows.Cell(ColValue, 1) == "255" && Refreshed(2); }));

    // A disconnect puts it back to sleep.
    Connected = false;
    const int waits = polling.IdleWaits();
    ASSERT_TRUE(WaitFor([&] { return polling.IdleWaits() > waits; }));
    const size_t exchanges = port.Drive().Transcript().size();
    const int passes = polling.PassCount();
    page.Showing = false;
    // Hiding and showing again wakes the thread, but with no drive it only waits again. That makes
    // a second idle wait, with no pass and no exchange.
    page.Showing = true;  // a wake-up that finds nothing to do
    ASSERT_TRUE(WaitFor([&] { return polling.IdleWaits() > waits + 1; }));
    EXPECT_EQ(polling.PassCount(), passes);
    EXPECT_EQ(port.Drive().Transcript().size(), exchanges);
}

TEST_F(PollingTest, VanishedDriveGivesErrorsAndTheThreadGoesOn)
{
    PollTarget& page = Page(1, {Row("1", "3000", "00"), Row("2", "3001", "00")});
    ResumePolling();
    polling.Start();
    ASSERT_TRUE(WaitFor([&] { return page.Rows.Cell(ColValue, 2) == "-2"; }));
    // With the drive gone, every row turns to "#ERROR" and passes keep coming.
    port.Drive().HangUp();
    ASSERT_TRUE(WaitFor([&] {
        return page.Rows.Cell(ColValue, 1) == "#ERROR" && page.Rows.Cell(ColValue, 2) == "#ERROR";
    }));
    const int passes = polling.PassCount();
    EXPECT_TRUE(WaitFor([&] { return polling.PassCount() > passes + 1; }));
    const auto start = std::chrono::steady_clock::now();
    SuspendPolling();
    // A suspend with the drive gone must return within 2 seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

TEST_F(PollingTest, StopEndsTheWaitBetweenPasses)
{
    Page(1, {Row("1", "3000", "00")});
    // Passes are a minute apart, so Stop must cut the wait short and not wait for the next pass.
    RefreshPeriod = 60000;
    ResumePolling();
    polling.Start();
    ASSERT_TRUE(WaitFor([&] { return polling.PassCount() >= 1; }));
    const auto start = std::chrono::steady_clock::now();
    polling.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

TEST(ParseHexCell, ReadsLikeAFixedWidthHexScan)
{
    struct Case {
        const char* Text;
        int Width;
        bool Parsed;
        uint32_t Value;
    };
    // ScanHexField reads at most Width characters, after optional spaces and an optional "0x".
    // "60ff1" at width 4 gives 0x60FF, and "123" at width 2 gives 0x12. "0x" alone parses as 0.
    // Text with no leading hex digit, or empty text, fails.
    for (const Case& c : {Case{"6040", 4, true, 0x6040}, Case{"60FF", 4, true, 0x60FF}, Case{"60ff1", 4, true, 0x60FF},
                          Case{" 1A", 4, true, 0x1A}, Case{"0x12", 4, true, 0x12}, Case{"0x", 4, true, 0},
                          Case{"zz", 4, false, 0}, Case{"", 2, false, 0}, Case{"01", 2, true, 1},
                          Case{"123", 2, true, 0x12}, Case{"g1", 2, false, 0}}) {
        uint32_t value = 0;
        EXPECT_EQ(ScanHexField(c.Text, c.Width, value), c.Parsed) << c.Text;
        // The value is checked only when parsing succeeded.
        if (c.Parsed) {
            EXPECT_EQ(value, c.Value) << c.Text;
        }
    }
}

}  // namespace
