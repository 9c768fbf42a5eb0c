/*
 * The polling reader thread: while connected with polling enabled, it walks the PollTargets of
 * showing pages, reads each row's object through Link and writes its value text into the page's
 * rows, then sleeps RefreshPeriod. With nothing to read it waits for a state change instead. Each
 * pass is timed and counted, and PollBusy brackets it.
 */
#include "link/GetValThread.h"

#include <chrono>
#include <memory>
#include <new>

#include "link/LinkState.h"
#include "link/Polling.h"
#include "link/ValueText.h"
#include "link/WorkerFatal.h"
#include "pages/PollTarget.h"
#include "util/HexText.h"
#include "util/TextLines.h"

GetVal::~GetVal() { Stop(); }

void GetVal::Start()
{
    m_thread.Start([this] { Execute(); });
}

void GetVal::Stop() { m_thread.Stop(); }

void GetVal::Execute()
{
    // One record serves every row of every pass; ReadObject replaces its
    // value buffers row by row.
    std::unique_ptr<TCOObject> record(new (std::nothrow) TCOObject);
    // Running out of memory is reported through RaiseWorkerFatal and ends the thread.
    if (!record) {
        RaiseWorkerFatal({MemoryAllocationFatalText, false});
        return;
    }
    // Woken by every change of the shared state: connecting, polling
    // resumed, a page shown.
    const int listener = AddStateListener([this] { m_thread.Wake(); });
    while (!m_thread.Stopping()) {
        if (!HasPagesToRead()) {
            ++m_idleWaits;
            m_thread.WaitForWake();
            continue;
        }
        const auto start = std::chrono::steady_clock::now();
        Pass(*record);
        m_lastPassMicroseconds =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
        ++m_passCount;
        // RefreshPeriod is read anew each pass, so a change applies from the next sleep.
        m_thread.SleepFor(RefreshPeriod.load());
    }
    RemoveStateListener(listener);
}

bool GetVal::HasPagesToRead()
{
    if (!Connected || !PollingEnabled)
        return false;
    for (const auto& place : PollTargets) {
        const PollTarget* target = place.load();
        if (target != nullptr && target->Showing)
            return true;
    }
    return false;
}

void GetVal::Pass(TCOObject& record)
{
    // Raised for the whole pass and lowered even when the loop breaks early.
    PollBusy = true;
    if (Connected) {
        for (int place = 0; place < PageCount; ++place) {
            if (!PollingEnabled || m_thread.Stopping())
                break;
            PollTarget* target = PollTargets[place].load();
            if (target == nullptr || !target->Showing)
                continue;
            const int radix = target->Radix;
            ReadGrid(*target, radix, record, m_thread.StopFlag());
            if (target->ValuesWritten)
                target->ValuesWritten();
            // Only page codes 1..PageCodeCount mark PageRefreshed, at code - 1.
            if (target->PageCode >= 1 && target->PageCode <= PageCodeCount)
                PageRefreshed[target->PageCode - 1] = true;
        }
    }
    LowerPollBusy();
}

namespace {
std::atomic<GetVal::PageReadHook> s_pageReadHook{nullptr};
}  // namespace

void GetVal::SetPageReadHook(PageReadHook hook) { s_pageReadHook = hook; }

void GetVal::ReadGrid(PollTarget& target, int radix, TCOObject& record, const std::atomic<bool>& stop)
{
    if (const PageReadHook hook = s_pageReadHook.load())
        hook(target);
    uint64_t generation = 0;
    // Values are written only if the rows still have this snapshot's generation, so a result for a
    // row list replaced during the pass is dropped.
    const std::vector<PageRows::RowAddress> rows = target.Rows.Snapshot(generation);
    const int skipRow = target.SkipRow;
    for (const PageRows::RowAddress& row : rows) {
        if (!PollingEnabled || stop)
            return;
        if (row.Number.empty() || row.Row == skipRow)
            continue;
        uint32_t index = 0, subIndex = 0;
        // Index needs four hex digits and sub-index two; rows that do not parse are skipped.
        if (!ScanHexField(row.Index, 4, index) || !ScanHexField(row.Sub, 2, subIndex))
            continue;
        if (!Link.ReadObject(static_cast<uint16_t>(index), static_cast<uint8_t>(subIndex), record)) {
            // A failed read shows "#ERROR" in the cell.
            target.Rows.SetValueIfCurrent(row.Row, generation, "#ERROR", radix);
            continue;
        }
        // When no text comes back, the cell keeps its value.
        if (const std::optional<std::string> text = ValueColumnText(record, radix))
            target.Rows.SetValueIfCurrent(row.Row, generation, *text, radix);
    }
}
