#include "link/Polling.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "link/LinkState.h"

Watched<bool> PollingEnabled{false};
std::atomic<bool> PollBusy{false};
Watched<int> RefreshPeriod{1000};
std::atomic<bool> PageRefreshed[PageCodeCount];

namespace {
std::mutex s_busyLock;
std::condition_variable s_busyLowered;
// ResumePolling's look at the link's holder and its setting of the flag are
// one step against SuspendPolling's clearing: a download that takes the
// link and then suspends polling cannot have its clearing undone by a
// ResumePolling that looked before the hold.
std::mutex s_enabling;
}  // namespace

static void ClearPageRefreshed()
{
    for (auto& mark : PageRefreshed)
        mark = false;
}

void SuspendPolling()
{
    {
        std::lock_guard lock(s_enabling);
        PollingEnabled = false;
    }
    {
        // Looks at PollBusy every 10 ms at the latest; the end of a pass
        // wakes it sooner.
        std::unique_lock lock(s_busyLock);
        while (PollBusy)
            s_busyLowered.wait_for(lock, std::chrono::milliseconds(10));
    }
    ClearPageRefreshed();
}

void ResumePolling()
{
    ClearPageRefreshed();
    // While a download holds the link, nobody else's hand-back may start
    // polling in the middle of it; the download resumes polling itself.
    std::lock_guard lock(s_enabling);
    if (Link.HeldByOtherThread())
        return;
    PollingEnabled = true;
}

void LowerPollBusy()
{
    {
        std::lock_guard lock(s_busyLock);
        PollBusy = false;
    }
    s_busyLowered.notify_all();
}
