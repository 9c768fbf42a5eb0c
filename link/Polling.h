// The hand-over of the link between the polling thread and every other user.
//
// SuspendPolling clears PollingEnabled, then waits until the polling thread
// has left its pass (PollBusy low); the thread tests PollingEnabled before
// every page and every row, so once SuspendPolling returns no polling
// exchange runs or starts until ResumePolling. Never call SuspendPolling on
// the polling thread itself. There is no nesting count.
//
// While another thread holds `Link` (a dictionary download), ResumePolling
// from any other thread leaves polling off, and that thread's exchanges are
// refused by the session: writers, store/restore and disconnects cannot
// interleave with the download. A holder that takes the link and then calls
// SuspendPolling leaves polling off whatever ResumePolling runs meanwhile.
#pragma once

#include <atomic>

#include "util/WatchedState.h"

constexpr int PageCodeCount = 27;

extern Watched<bool> PollingEnabled;
extern std::atomic<bool> PollBusy;
extern Watched<int> RefreshPeriod;                     // ms between passes: 100, 500 or 1000
extern std::atomic<bool> PageRefreshed[PageCodeCount]; // element PageCode - 1

void SuspendPolling();
void ResumePolling();

// The polling thread's end of a pass: lowers PollBusy and wakes a waiting
// SuspendPolling at once rather than at its next 10 ms look.
void LowerPollBusy();
