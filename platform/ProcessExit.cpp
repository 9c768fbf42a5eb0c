/*
 * Holds the state of the two ends. The fatal end has a replaceable handler plus a flag recording
 * that a kill happened; the handler is copied under the mutex and called outside it. The orderly
 * end sets a flag and queues a quit on the application object.
 */
#include "platform/ProcessExit.h"

#include <QCoreApplication>
#include <atomic>
#include <mutex>
#include <unistd.h>

namespace {
std::mutex s_lock;
std::function<void()> s_handler;
std::atomic<bool> s_killed{false};
bool s_endRequested = false;
}  // namespace

void KillApplication()
{
    std::function<void()> handler;
    {
        std::lock_guard lock(s_lock);
        handler = s_handler;
    }
    // Set before the handler runs, so the handler and any code after the call see the kill
    // recorded.
    s_killed = true;
    if (handler) {
        handler();
        return;
    }
    ::_exit(255);
}

std::function<void()> SetKillApplicationHandler(std::function<void()> handler)
{
    std::lock_guard lock(s_lock);
    std::function<void()> previous = std::move(s_handler);
    s_handler = std::move(handler);
    return previous;
}

bool ApplicationKilled() { return s_killed; }
void ResetApplicationKilled() { s_killed = false; }

void RequestApplicationEnd()
{
    s_endRequested = true;
    if (QCoreApplication::instance())
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

bool ApplicationEndRequested() { return s_endRequested; }
void ClearApplicationEndRequest() { s_endRequested = false; }
