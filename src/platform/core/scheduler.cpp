/*
 * Runs scripts' coroutines and delayed calls from one table of slots and a heap of entries ordered
 * by wake time. A routine runs inside Resume until an awaitable suspends it, and RunDue resumes it
 * once its entry is due; a delayed call is a slot without a handle, which RunDue frees and then
 * invokes by name. Freeing a slot leaves its heap entries behind: each carries the slot's
 * generation, and a mismatch drops it when popped. BeginFrame must set the time and frame before
 * RunDue, which reads both.
 */
#include "platform/core/scheduler.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace mobtown {

void Routine::promise_type::unhandled_exception() {
    // Returning from here takes the coroutine to its final suspend, so Resume sees it done and
    // frees the slot.
    LogRunningError("a routine stopped on an unexpected error");
}

void Wait::await_suspend(Routine::Handle h) const {
    Scheduler& s = Engine::Current().scheduler();
    // Zero or negative seconds still wait a frame, because RunDue defers entries stamped with the
    // current frame.
    s.SleepUntil(h.promise().slot, s.Now() + seconds);
}

void NextFrame::await_suspend(Routine::Handle h) const {
    Engine::Current().scheduler().WakeNextFrame(h.promise().slot);
}

bool Until::await_ready() const noexcept {
    return !op || op->isDone;
}

void Until::await_suspend(Routine::Handle h) const {
    Scheduler& s = Engine::Current().scheduler();
    std::uint32_t slot = h.promise().slot;
    // Nothing goes on the heap yet. The generation lets WakeNow ignore a routine that was stopped
    // during the load.
    op->waiters_.emplace_back(slot, s.Generation(slot));
}

Scheduler::~Scheduler() {
    for (Slot& slot : slots_)
        if (slot.live && slot.handle) slot.handle.destroy();
}

const std::string* Scheduler::Intern(const char* name) {
    auto it = names_.find(std::string_view(name));
    // Set elements stay put when the table rehashes, so slots can keep the returned pointer.
    if (it == names_.end()) it = names_.emplace(name).first;
    return &*it;
}

std::uint32_t Scheduler::Allocate(Script& owner, const char* name, std::coroutine_handle<> handle) {
    std::uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[index];
    s.handle = handle;
    s.owner = &owner;
    s.name = Intern(name);
    // The order lasts as long as the slot is held, so routines due at the same time resume in
    // start order after every wait.
    s.order = nextOrder_++;
    s.live = true;
    s.running = false;
    s.stopRequested = false;
    // Front of the owner's list.
    s.prev = UINT32_MAX;
    s.next = owner.firstSlot_;
    if (s.next != UINT32_MAX) slots_[s.next].prev = index;
    owner.firstSlot_ = index;
    return index;
}

void Scheduler::Free(std::uint32_t index) {
    Slot& s = slots_[index];
    if (!s.live) return;
    if (s.running) {  // a routine stopping itself: finish it once it suspends
        // The routine's next wait may still queue an entry; the generation bump in the later Free
        // makes it stale.
        s.stopRequested = true;
        return;
    }
    if (s.prev != UINT32_MAX)
        slots_[s.prev].next = s.next;
    else
        s.owner->firstSlot_ = s.next;
    if (s.next != UINT32_MAX) slots_[s.next].prev = s.prev;
    if (s.handle) s.handle.destroy();
    s.handle = nullptr;
    s.live = false;
    s.owner = nullptr;
    ++s.generation;  // queue entries of this slot are now stale
    freeSlots_.push_back(index);
}

void Scheduler::Push(std::uint32_t slot, double wake) {
    heap_.push_back({wake, slots_[slot].order, frame_, slot, slots_[slot].generation});
    std::push_heap(heap_.begin(), heap_.end(), Later{});
}

void Scheduler::Start(Script& owner, const char* name, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return;
    std::uint32_t slot = Allocate(owner, name, h);
    // Must precede Resume: the awaitables read the slot from the promise.
    h.promise().slot = slot;
    Resume(slot);
}

void Scheduler::Invoke(Script& owner, const char* name, double wakeTime) {
    Push(Allocate(owner, name, nullptr), wakeTime);
}

void Scheduler::SleepUntil(std::uint32_t slot, double wakeTime) {
    Push(slot, wakeTime);
}
void Scheduler::WakeNextFrame(std::uint32_t slot) {
    Push(slot, now_);
}

void Scheduler::WakeNow(std::uint32_t slot, std::uint32_t generation) {
    if (slot < slots_.size() && slots_[slot].generation == generation && slots_[slot].live) {
        // Stamped one frame back so that RunDue does not defer it: a wake before this frame's run
        // resumes in it.
        heap_.push_back({now_, slots_[slot].order, frame_ - 1, slot, generation});
        std::push_heap(heap_.begin(), heap_.end(), Later{});
    }
}

void Scheduler::Resume(std::uint32_t slot) {
    Slot& s = slots_[slot];
    s.running = true;
    std::coroutine_handle<> h = s.handle;
    h.resume();
    Slot& after = slots_[slot];  // the resume may have grown the slot table
    // Cleared before Free, which would otherwise only request a stop again and keep the slot.
    after.running = false;
    if (h.done() || after.stopRequested) Free(slot);
}

void Scheduler::StopAll(Script& owner) {
    for (std::uint32_t i = owner.firstSlot_; i != UINT32_MAX;) {
        std::uint32_t next = slots_[i].next;
        // Delayed calls have no handle and stay pending.
        if (slots_[i].handle) Free(i);
        i = next;
    }
}

void Scheduler::RemoveAll(Script& owner) {
    for (std::uint32_t i = owner.firstSlot_; i != UINT32_MAX;) {
        std::uint32_t next = slots_[i].next;
        Free(i);
        i = next;
    }
}

void Scheduler::CancelInvoke(Script& owner, const std::string& name) {
    for (std::uint32_t i = owner.firstSlot_; i != UINT32_MAX;) {
        std::uint32_t next = slots_[i].next;
        // No early exit: every pending call of that name is cancelled.
        if (!slots_[i].handle && *slots_[i].name == name) Free(i);
        i = next;
    }
}

bool Scheduler::IsInvoking(const Script& owner, const std::string& name) const {
    for (std::uint32_t i = owner.firstSlot_; i != UINT32_MAX; i = slots_[i].next)
        if (!slots_[i].handle && *slots_[i].name == name) return true;
    return false;
}

void Scheduler::RunDue() {
    const double now = now_;
    const std::uint64_t frame = frame_;
    constexpr double kPrecision = 1e-6;
    // The tolerance absorbs rounding: at now = 1.0, a wake of 1.0000005 is already due.
    while (!heap_.empty() && heap_.front().wake - kPrecision <= now) {
        std::pop_heap(heap_.begin(), heap_.end(), Later{});
        Entry e = heap_.back();
        heap_.pop_back();
        Slot& s = slots_[e.slot];
        if (!s.live || s.generation != e.generation) continue;  // stopped meanwhile
        if (e.frame >= frame) {  // queued during this frame's run: next frame
            // Set aside until the loop ends; pushed straight back, it would be due again at once
            // and the loop would not finish.
            deferred_.push_back(e);
            continue;
        }
        if (s.handle) {
            Resume(e.slot);
        } else {
            Script* owner = s.owner;
            const std::string& name = *s.name;
            // Freed before the call, so the operation can invoke itself again under the same name;
            // owner and name are taken first because Free clears the slot's owner.
            Free(e.slot);
            const OpInfo* op = owner->Type().FindOp(name);
            if (op && op->arg == ArgKind::None)
                op->invoke(owner, {});
            else
                owner->engine().log().Error(owner->Type().name + " has no operation \"" + name +
                                            "\" to invoke");
        }
    }
    for (const Entry& e : deferred_) {
        heap_.push_back(e);
        std::push_heap(heap_.begin(), heap_.end(), Later{});
    }
    deferred_.clear();
}

}  // namespace mobtown
