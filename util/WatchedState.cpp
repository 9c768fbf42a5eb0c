/*
 * Keeps one process-wide list of listeners, each under an id. NotifyStateChange calls each
 * listener while holding the same lock that adding and removing take. Listeners therefore run one
 * at a time, and none may add, remove or notify.
 */
#include "util/WatchedState.h"

#include <mutex>
#include <utility>
#include <vector>

namespace {

struct Listeners {
    std::mutex Lock;
    int NextId = 1;
    std::vector<std::pair<int, std::function<void()>>> List;
};

Listeners& TheListeners()
{
    // Built on first use, thread-safely under the language's rules for local statics.
    static Listeners listeners;
    return listeners;
}

}  // namespace

int AddStateListener(std::function<void()> listener)
{
    Listeners& listeners = TheListeners();
    std::lock_guard lock(listeners.Lock);
    // Ids count up from 1.
    const int id = listeners.NextId++;
    listeners.List.emplace_back(id, std::move(listener));
    return id;
}

void RemoveStateListener(int id)
{
    // Under the lock: once this returns, the listener is not running and
    // never runs again.
    Listeners& listeners = TheListeners();
    std::lock_guard lock(listeners.Lock);
    std::erase_if(listeners.List, [id](const auto& entry) { return entry.first == id; });
}

void NotifyStateChange()
{
    Listeners& listeners = TheListeners();
    std::lock_guard lock(listeners.Lock);
    for (const auto& entry : listeners.List)
        entry.second();
}
