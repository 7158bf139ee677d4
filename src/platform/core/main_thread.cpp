/*
 * Collects callbacks under a lock and runs them outside it, one batch at a time.
 */
#include "platform/core/main_thread.h"

namespace mobtown {

void MainThreadQueue::Post(std::function<void()> callback) {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(callback));
}

void MainThreadQueue::Drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        if (pending_.empty()) return;
        // Emptying the queue here lets a callback Post again without deadlock; that one waits for
        // the next Drain.
        batch.swap(pending_);
    }
    for (auto& callback : batch) callback();
}

void MainThreadQueue::Clear() {
    std::lock_guard lock(mutex_);
    pending_.clear();
}

}  // namespace mobtown
