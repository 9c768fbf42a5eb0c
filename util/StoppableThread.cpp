/*
 * Runs one worker thread whose sleeps share m_lock and m_wake with Stop() and Wake(), so either
 * call ends a wait at once.
 */
#include "util/StoppableThread.h"

#include <chrono>

void StoppableThread::Start(std::function<void()> body)
{
    if (m_thread.joinable())
        return;
    // Cleared before the thread starts, so a body restarted after Stop() does not end at once.
    m_stop = false;
    m_thread = std::thread(std::move(body));
}

void StoppableThread::Stop()
{
    {
        // Set under the lock so that a waiter between its test and its wait cannot miss the
        // notify.
        std::lock_guard lock(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool StoppableThread::SleepFor(int milliseconds)
{
    std::unique_lock lock(m_lock);
    m_wake.wait_for(lock, std::chrono::milliseconds(milliseconds > 0 ? milliseconds : 0),
                    [this] { return m_stop.load(); });
    return !m_stop;
}

bool StoppableThread::WaitForWake()
{
    std::unique_lock lock(m_lock);
    m_wake.wait(lock, [this] { return m_stop.load() || m_woken; });
    // Consumes the wake, so the next wait blocks again.
    m_woken = false;
    return !m_stop;
}

void StoppableThread::Wake()
{
    {
        std::lock_guard lock(m_lock);
        m_woken = true;
    }
    m_wake.notify_all();
}
