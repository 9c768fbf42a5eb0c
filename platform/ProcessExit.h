// The program's fatal exit: ends the process at once with exit code 255
// (the 8-bit form of 0xFFFFFFFF), running no clean-up. Callable from any thread.
#pragma once

#include <functional>

void KillApplication();

// Tests replace the exit by a handler that records it; code after a call of
// KillApplication must then stay safe. Returns the handler it replaced.
std::function<void()> SetKillApplicationHandler(std::function<void()> handler);

// True once KillApplication ran under a test handler (the process would have ended).
bool ApplicationKilled();
void ResetApplicationKilled();
