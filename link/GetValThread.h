// The value polling thread: pass after pass it reads the objects of every
// showing page from the connected drive over Link and writes their texts
// into the Value column of the page's rows, then sleeps RefreshPeriod.
// While not connected, polling suspended or no page showing it sleeps until
// one of them changes.
//
// The hand-over: a pass raises PollBusy before it tests PollingEnabled and
// tests PollingEnabled again before every page and every row, so once
// SuspendPolling has seen PollBusy low no polling exchange runs or starts
// until ResumePolling. The thread never waits for the GUI thread: it reads
// a snapshot of a page's rows and writes values under the rows' own lock,
// and a value read before the rows changed never lands.
#pragma once

#include <atomic>
#include <cstdint>

#include "od/CODictionary.h"
#include "util/HexText.h"
#include "util/StoppableThread.h"

struct PollTarget;

class GetVal {
public:
    GetVal() = default;
    ~GetVal();  // Stop()
    GetVal(const GetVal&) = delete;
    GetVal& operator=(const GetVal&) = delete;

    void Start();
    // Ends the thread and waits for it: at most the exchange in progress.
    void Stop();

    int PassCount() const { return m_passCount; }
    // How often the thread went to sleep for want of a page to read.
    int IdleWaits() const { return m_idleWaits; }
    // How long the last pass held PollBusy, in microseconds.
    int64_t LastPassMicroseconds() const { return m_lastPassMicroseconds; }

    // Reads the live rows of one page into its Value column; stops at the
    // first row at which PollingEnabled is clear or `stop` set. A row whose
    // index or sub-index does not parse is left alone: no exchange, no text.
    // The page's SkipRow is taken after the snapshot of its rows: a row that
    // an edit excludes after that changes its text after it too, so a value
    // read for it never lands.
    static void ReadGrid(PollTarget& target, int radix, TCOObject& record, const std::atomic<bool>& stop);

    // Test seam: runs on the polling thread as a pass begins reading a page,
    // before it takes anything of the page. Null for none.
    using PageReadHook = void (*)(PollTarget& target);
    static void SetPageReadHook(PageReadHook hook);

private:
    void Execute();
    void Pass(TCOObject& record);
    // Connected, polling enabled and a page showing.
    static bool HasPagesToRead();

    std::atomic<int> m_passCount{0};
    std::atomic<int> m_idleWaits{0};
    std::atomic<int64_t> m_lastPassMicroseconds{0};
    StoppableThread m_thread;  // last: stopped before the members it uses go
};
