#include "link/StateTimers.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <vector>

#include "util/WatchedState.h"

namespace {

std::vector<QPointer<QTimer>>& Timers()  // GUI thread only
{
    static std::vector<QPointer<QTimer>> timers;
    return timers;
}

// A burst of changes before the GUI thread gets to them wakes the timers once.
std::atomic<bool> s_wakePending{false};

void WakeTimers()
{
    s_wakePending = false;
    std::erase_if(Timers(), [](const QPointer<QTimer>& timer) { return timer.isNull(); });
    for (const QPointer<QTimer>& timer : Timers()) {
        timer->start();
        // Each handler in a call of its own: one that shows a message box
        // does not hold the others up.
        QMetaObject::invokeMethod(timer.data(), "timeout", Qt::QueuedConnection);
    }
}

}  // namespace

void StartOnStateChange(QTimer* timer)
{
    static const int listener = AddStateListener([] {
        QCoreApplication* application = QCoreApplication::instance();
        if (application != nullptr && !s_wakePending.exchange(true))
            QMetaObject::invokeMethod(application, &WakeTimers, Qt::QueuedConnection);
    });
    (void)listener;
    if (std::find(Timers().begin(), Timers().end(), timer) == Timers().end())
        Timers().push_back(timer);
}

void StopStartingOnStateChange(QTimer* timer)
{
    std::erase(Timers(), timer);
}
