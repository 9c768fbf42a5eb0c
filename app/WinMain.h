// The program's start: the application object, the 41 windows in their
// fixed order, the message loop.
#pragma once

#include <QStringList>

int WinMain(int argc, char** argv);

// Creates the 41 windows in creation order, each completely (constructor,
// then creation handler) before the next. An exception in a creation handler
// is shown and the next window is still created; one in a constructor
// escapes. Stops early when a fatal error ended the program.
void CreateAllWindows();
// Ends the worker threads and destroys the windows in reverse order.
void DestroyAllWindows();
// The form names of the windows created so far, in creation order.
QStringList CreatedWindowNames();
