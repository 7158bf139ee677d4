#pragma once
// The device the game runs on, as far as the game asks about it.
namespace mobtown {

class Device {
  public:
    // Total system memory in megabytes: the run's setting (`--memory-mb`,
    // `device memory-mb N`) when given, otherwise this machine's.
    static int MemoryMb();
    static void SetMemoryMb(int megabytes);
    // Back to this machine's memory, as a fresh run starts.
    static void Reset();
};

}  // namespace mobtown
