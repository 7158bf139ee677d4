#pragma once
// The boot scene's script: it sizes up the device once for the whole run, then moves on
// to the loading screen "Splash 1".
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace mobtown {

class Splash : public Script {
    MOBTOWN_COMPONENT(Splash, Script)
  public:
    // Sizes the device into the run's `MemorySize` (core/game_state.h), which picks the
    // first graphics level and a level's scenery and traffic.
    static int MemoryTier(int megabytes);

    void Start() override;
    // Waits 1.0 s, then loads "Splash 1".
    Routine SceneDely();
};

}  // namespace mobtown
