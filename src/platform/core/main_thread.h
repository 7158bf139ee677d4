#pragma once
// Callbacks that services (remote configuration, ad network) hand to the game thread.
// Each run has its own queue, which its services are given when they are made; any
// thread may post, and the run's engine runs them in the last step of each frame.
#include <functional>
#include <mutex>
#include <vector>

namespace mobtown {

class MainThreadQueue {
  public:
    void Post(std::function<void()> callback);
    // Runs every callback posted so far, in posting order, on the calling (game) thread.
    void Drain();
    void Clear();

  private:
    std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
};

// A service that lives on simulated real time: the engine ticks it with the run's real
// clock every frame and also while the application is in the background.
class Service {
  public:
    virtual ~Service() = default;
    virtual void Tick(double realTime) = 0;
};

}  // namespace mobtown
