// A fatal error found on a worker thread. The worker cannot show the box
// itself (windows belong to the GUI thread, which may be waiting for the
// worker in SuspendPolling), so it hands the error over and stops its own
// work; the GUI side shows the box and then ends the process.
#pragma once

#include <functional>
#include <string>

struct WorkerFatalError {
    std::string Text;              // the message box text; caption "Error"
    bool HideMainWindow = false;   // hide the main window before the box
};

using WorkerFatalHandler = std::function<void(const WorkerFatalError&)>;

// Installed by the GUI at start-up; returns the handler it replaced.
WorkerFatalHandler SetWorkerFatalHandler(WorkerFatalHandler handler);
// Hands the error to the handler and returns at once. Without a handler the
// text goes to stderr and the process ends with exit code 255.
void RaiseWorkerFatal(const WorkerFatalError& error);
