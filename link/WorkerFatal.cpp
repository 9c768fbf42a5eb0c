#include "link/WorkerFatal.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {
std::mutex s_lock;
WorkerFatalHandler s_handler;
}  // namespace

WorkerFatalHandler SetWorkerFatalHandler(WorkerFatalHandler handler)
{
    std::lock_guard lock(s_lock);
    WorkerFatalHandler previous = std::move(s_handler);
    s_handler = std::move(handler);
    return previous;
}

void RaiseWorkerFatal(const WorkerFatalError& error)
{
    WorkerFatalHandler handler;
    {
        std::lock_guard lock(s_lock);
        handler = s_handler;
    }
    if (handler) {
        handler(error);
        return;
    }
    std::fprintf(stderr, "%s\n", error.Text.c_str());
    std::_Exit(255);
}
