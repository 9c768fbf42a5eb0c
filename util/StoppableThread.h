// A worker thread that can be asked to end: its body tests Stopping() and
// sleeps with SleepFor(), which a Stop() cuts short.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class StoppableThread {
public:
    StoppableThread() = default;
    ~StoppableThread() { Stop(); }
    StoppableThread(const StoppableThread&) = delete;
    StoppableThread& operator=(const StoppableThread&) = delete;

    // Runs `body` on a new thread; does nothing while a thread runs.
    void Start(std::function<void()> body);
    // Asks the body to end, wakes a sleep and waits for the thread.
    void Stop();

    bool Stopping() const { return m_stop.load(); }
    const std::atomic<bool>& StopFlag() const { return m_stop; }
    // Sleeps `milliseconds` (none when negative); false once stopped.
    bool SleepFor(int milliseconds);
    // Sleeps until Wake() or Stop(); a Wake() that came since the last
    // wait ends it at once. False once stopped.
    bool WaitForWake();
    // Thread-safe; never waits.
    void Wake();

private:
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    bool m_woken = false;  // under m_lock
    std::mutex m_lock;
    std::condition_variable m_wake;
};
