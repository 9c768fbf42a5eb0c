// The dictionary download thread: waits for a start request from the
// download window, then sends LoadedDictionary into the drive over Link,
// holding the link and with the other windows locked for the whole download.
#pragma once

#include <atomic>

#include "util/StoppableThread.h"
#include "util/WatchedState.h"

class TWindowODupdate;

// Shared with the window: set by the GUI thread, taken by the thread.
extern Watched<bool> StartRequest;  // wakes the thread
extern std::atomic<bool> AbortRequest;
extern std::atomic<bool> LoaderBusy;  // written by the thread only

class EDSloader {
public:
    explicit EDSloader(TWindowODupdate* window);  // starts the thread
    ~EDSloader();                                 // a running download stops after its entry
    EDSloader(const EDSloader&) = delete;
    EDSloader& operator=(const EDSloader&) = delete;

private:
    void Execute();
    void RunDownload();

    TWindowODupdate* m_window;
    StoppableThread m_thread;  // last: stopped before the members it uses go
};
