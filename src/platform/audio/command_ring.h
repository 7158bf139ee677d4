#pragma once
// Voice commands from the game thread to the mixing thread: one writer, one reader, a
// fixed ring, no lock. Neither side ever waits: a full ring drops what does not fit (the
// next frame's commands set the gains again), an empty one has nothing to give.
#include <array>
#include <atomic>
#include <cstddef>

#include "platform/audio/mixer.h"

namespace mobtown {

class CommandRing {
  public:
    static constexpr std::size_t kSize = 2048;  // a power of two

    // The game thread. False when the ring is full.
    bool Push(const VoiceCommand& command) {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head - tail_.load(std::memory_order_acquire) >= kSize) return false;
        slots_[head & (kSize - 1)] = command;
        head_.store(head + 1, std::memory_order_release);
        return true;
    }
    // The mixing thread.
    bool Pop(VoiceCommand& command) {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail == head_.load(std::memory_order_acquire)) return false;
        command = slots_[tail & (kSize - 1)];
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

  private:
    std::array<VoiceCommand, kSize> slots_{};
    alignas(64) std::atomic<std::size_t> head_{0};
    alignas(64) std::atomic<std::size_t> tail_{0};
};

}  // namespace mobtown
