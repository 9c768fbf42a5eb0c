#include "link/Polling.h"

#include <chrono>
#include <thread>

std::atomic<bool> PollingEnabled{false};
std::atomic<bool> PollBusy{false};
std::atomic<int> RefreshPeriod{1000};
std::atomic<bool> PageRefreshed[PageCodeCount];

static void ClearPageRefreshed()
{
    for (auto& mark : PageRefreshed)
        mark = false;
}

void SuspendPolling()
{
    PollingEnabled = false;
    while (PollBusy)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ClearPageRefreshed();
}

void ResumePolling()
{
    ClearPageRefreshed();
    PollingEnabled = true;
}
