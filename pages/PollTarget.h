// What the polling thread reads of one parameter page, kept apart from the
// page's widgets so that the thread never touches a window.
#pragma once

#include <atomic>

#include "pages/PageRows.h"
#include "pages/PageTable.h"
#include "util/WatchedState.h"

struct PollTarget {
    Watched<bool> Showing{false};      // the page's window is showing
    std::atomic<int> Radix{10};        // radix of the Value column: 10 or 16
    std::atomic<int> SkipRow{-1};      // a row the thread must not write, -1 for none
    int PageCode = 0;                  // 1 to 27, 0 for an inline-edit page
    PageRows Rows;
    // Set by the page: runs on the polling thread after a pass over the page
    // wrote values, so the page can repaint on the GUI thread.
    std::function<void()> ValuesWritten;
};

// The pages' poll targets by PageOrder - 1; null until the page exists.
extern std::atomic<PollTarget*> PollTargets[PageCount];
