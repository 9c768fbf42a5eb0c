// Shared state whose every change wakes whoever waits for one, so that no
// thread or window has to look at it on a timer of its own. A listener may
// be woken without a change of what it watches: it looks again and waits.
#pragma once

#include <atomic>
#include <functional>

// Listeners run on the thread that changes the state, one at a time; they
// must only wake their owner (notify, post an event), never wait.
int AddStateListener(std::function<void()> listener);
void RemoveStateListener(int id);
void NotifyStateChange();

template <typename T>
class Watched {
public:
    constexpr Watched(T value) : m_value(value) {}
    Watched(const Watched&) = delete;
    Watched& operator=(const Watched&) = delete;

    T operator=(T value)
    {
        m_value.store(value);
        NotifyStateChange();
        return value;
    }
    operator T() const { return m_value.load(); }
    T load() const { return m_value.load(); }
    void store(T value) { *this = value; }
    T exchange(T value)
    {
        const T old = m_value.exchange(value);
        if (old != value)
            NotifyStateChange();
        return old;
    }

private:
    std::atomic<T> m_value;
};
