#pragma once
// Callbacks that services (remote configuration, ad network) hand to the game thread.
// Any thread may post; the engine runs them in the last step of each frame.
#include <functional>
#include <mutex>
#include <vector>

namespace mobtown {

class MainThreadQueue {
  public:
    static void Post(std::function<void()> callback);
    // Runs every callback posted so far, in posting order, on the calling (game) thread.
    static void Drain();
    static void Clear();
};

// A service that lives on simulated real time: the engine ticks it with the run's real
// clock every frame and also while the application is in the background.
class Service {
  public:
    virtual ~Service() = default;
    virtual void Tick(double realTime) = 0;
};

}  // namespace mobtown
