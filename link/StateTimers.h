// Timers that only watch the shared state (the connection, the refresh
// period) run only while there is a change to catch up with: each stops
// itself once it has, and every change of that state runs its handler at
// once and starts its period again, so it reacts without waiting a period
// and an idle program has no wake-ups.
#pragma once

class QTimer;

// From now on every change of the shared state runs `timer`'s handler on the
// GUI thread promptly (one queued call per timer) and starts its period anew.
void StartOnStateChange(QTimer* timer);
// The change no longer wakes `timer` (a page whose load failed stays still).
void StopStartingOnStateChange(QTimer* timer);
