#include "link/StateTimers.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <vector>

#include "util/WatchedState.h"

namespace {

std::vector<QPointer<QTimer>>& Timers()  // GUI thread only
{
    static std::vector<QPointer<QTimer>> timers;
    return timers;
}

void StartTimers()
{
    std::erase_if(Timers(), [](const QPointer<QTimer>& timer) { return timer.isNull(); });
    for (const QPointer<QTimer>& timer : Timers())
        if (!timer->isActive())
            timer->start();
}

}  // namespace

void StartOnStateChange(QTimer* timer)
{
    static const int listener = AddStateListener([] {
        QCoreApplication* application = QCoreApplication::instance();
        if (application != nullptr)
            QMetaObject::invokeMethod(application, &StartTimers, Qt::QueuedConnection);
    });
    (void)listener;
    Timers().push_back(timer);
}
