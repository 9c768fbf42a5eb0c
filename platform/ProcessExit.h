// The program's two ends: the fatal exit, at once, and the orderly end that
// the main window's files and the termination signals ask for.
#pragma once

#include <functional>

// Ends the process at once with exit code 255 (the 8-bit form of
// 0xFFFFFFFF), running no clean-up. Callable from any thread.
void KillApplication();

// Tests replace the exit by a handler that records it; code after a call of
// KillApplication must then stay safe. Returns the handler it replaced.
std::function<void()> SetKillApplicationHandler(std::function<void()> handler);

// True once KillApplication ran under a test handler (the process would have ended).
bool ApplicationKilled();
void ResetApplicationKilled();

// Asks the application to end: the running handler carries on and the
// program ends when its message loop next runs (at start-up, once every
// window has been created). Call on the GUI thread.
void RequestApplicationEnd();
bool ApplicationEndRequested();
void ClearApplicationEndRequest();  // once the program has ended (tests run it again)
