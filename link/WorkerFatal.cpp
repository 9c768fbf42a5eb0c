#include "link/WorkerFatal.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {
std::mutex s_lock;

// A function-local object, so a handler installed during static
// initialisation is never overwritten by this file's own initialisation.
WorkerFatalHandler& Handler()
{
    static WorkerFatalHandler handler;
    return handler;
}
}  // namespace

WorkerFatalHandler SetWorkerFatalHandler(WorkerFatalHandler handler)
{
    std::lock_guard lock(s_lock);
    WorkerFatalHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

void RaiseWorkerFatal(const WorkerFatalError& error)
{
    WorkerFatalHandler handler;
    {
        std::lock_guard lock(s_lock);
        handler = Handler();
    }
    if (handler) {
        handler(error);
        return;
    }
    std::fprintf(stderr, "%s\n", error.Text.c_str());
    std::_Exit(255);
}
