/*
 * Holds posted callbacks in one mutex-guarded list until the game thread drains it.
 */
#include "platform/core/main_thread.h"

namespace mobtown {
namespace {
std::mutex& Mutex() {
    static std::mutex m;
    return m;
}
std::vector<std::function<void()>>& Pending() {
    static std::vector<std::function<void()>> pending;
    return pending;
}
}  // namespace

void MainThreadQueue::Post(std::function<void()> callback) {
    std::lock_guard lock(Mutex());
    Pending().push_back(std::move(callback));
}

void MainThreadQueue::Drain() {
    std::vector<std::function<void()>> batch;
    {
        // Only the swap holds the lock, so a callback may itself post without deadlock; what it
        // posts waits for the next Drain.
        std::lock_guard lock(Mutex());
        if (Pending().empty()) return;
        batch.swap(Pending());
    }
    for (auto& callback : batch) callback();
}

void MainThreadQueue::Clear() {
    std::lock_guard lock(Mutex());
    Pending().clear();
}

}  // namespace mobtown
