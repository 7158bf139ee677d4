#pragma once
// The device the game runs on, as far as the game asks about it.
#include <optional>

namespace mobtown {

class Log;

class Device {
  public:
    // A machine that does not report its memory says so in `log`.
    explicit Device(Log& log) : log_(log) {}

    // Total system memory in megabytes: the run's setting (`--memory-mb`,
    // `device memory-mb N`) when given, otherwise this machine's.
    int MemoryMb() const;
    void SetMemoryMb(int megabytes) { memoryMb_ = megabytes; }
    // Back to this machine's memory, as a fresh run starts.
    void Reset() { memoryMb_.reset(); }

  private:
    Log& log_;
    std::optional<int> memoryMb_;
};

}  // namespace mobtown
