#pragma once
// Sleeping routines and pending delayed calls, in one time-ordered queue: a frame pays
// only for what is due, and a steady frame allocates nothing.
#include <coroutine>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/core/routine.h"

namespace mobtown {

class Script;

class Scheduler {
  public:
    ~Scheduler();

    // Runs `routine` at once up to its first wait.
    void Start(Script& owner, const char* name, Routine routine);
    void Invoke(Script& owner, const char* name, double wakeTime);

    // Called by the awaitables of the running routine.
    void SleepUntil(std::uint32_t slot, double wakeTime);
    void WakeNextFrame(std::uint32_t slot);
    void WakeNow(std::uint32_t slot, std::uint32_t generation);
    std::uint32_t Generation(std::uint32_t slot) const { return slots_[slot].generation; }

    void StopAll(Script& owner);
    // Routines and delayed calls: the owner is going.
    void RemoveAll(Script& owner);
    void CancelInvoke(Script& owner, const std::string& name);
    bool IsInvoking(const Script& owner, const std::string& name) const;

    // A frame begins at scaled time `now`; what is queued from here on waits at least
    // until the next frame.
    void BeginFrame(double now, std::uint64_t frame) {
        now_ = now;
        frame_ = frame;
    }
    // Runs what is due, by wake time then start order.
    void RunDue();

    double Now() const { return now_; }
    size_t Pending() const { return heap_.size(); }

  private:
    struct Slot {
        std::coroutine_handle<> handle;  // empty for a delayed call
        Script* owner = nullptr;
        const std::string* name = nullptr;  // interned: reusing a slot allocates nothing
        std::uint64_t order = 0;            // start order
        std::uint32_t generation = 0;
        std::uint32_t prev = UINT32_MAX, next = UINT32_MAX;  // the owner's list
        bool live = false;
        bool running = false;
        bool stopRequested = false;
    };
    struct Entry {
        double wake;
        std::uint64_t order;
        std::uint64_t frame;  // queued in this frame: not due before the next one
        std::uint32_t slot;
        std::uint32_t generation;
    };
    // A function object rather than a function pointer, so the heap's comparisons inline.
    struct Later {
        bool operator()(const Entry& a, const Entry& b) const {
            return a.wake != b.wake ? a.wake > b.wake : a.order > b.order;
        }
    };
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    const std::string* Intern(const char* name);

    std::uint32_t Allocate(Script& owner, const char* name, std::coroutine_handle<> handle);
    void Free(std::uint32_t slot);
    void Push(std::uint32_t slot, double wake);
    void Resume(std::uint32_t slot);

    std::unordered_set<std::string, NameHash, std::equal_to<>> names_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<Entry> heap_;
    std::vector<Entry> deferred_;
    std::uint64_t nextOrder_ = 0;
    std::uint64_t frame_ = 0;
    double now_ = 0;
};

}  // namespace mobtown
