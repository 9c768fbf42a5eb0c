// Timers that only watch the shared state (the connection, the refresh
// period) run only while there is a change to catch up with: each stops
// itself once it has, and every change of that state starts it again, so
// it still reacts within its period and an idle program has no wake-ups.
#pragma once

class QTimer;

// From now on every change of the shared state starts `timer` on the GUI
// thread unless it runs already (a running timer keeps its phase).
void StartOnStateChange(QTimer* timer);
