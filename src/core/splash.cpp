/*
 * Stores the device's memory tier in the run's state, then waits in a routine before asking for
 * the next scene.
 */
#include "core/splash.h"

#include "core/game_state.h"
#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "platform/device/device.h"

namespace mobtown {

MOBTOWN_TYPE(Splash)

void Splash::Describe(Describer<Splash>& d) {
    MOBTOWN_GAME_FIELD(d, MemorySize);
}

// Both bounds are exclusive: 2049 gives 0, 2050 gives 1 and 5000 gives 2.
int Splash::MemoryTier(int megabytes) {
    if (megabytes < 2050) return 0;
    if (megabytes < 5000) return 1;
    return 2;
}

void Splash::Start() {
    GameOf(engine()).MemorySize = MemoryTier(engine().device().MemoryMb());
    StartRoutine("SceneDely", SceneDely());
}

Routine Splash::SceneDely() {
    co_await Wait(1.0f);
    SceneManager::LoadSceneAsync("Splash 1");
}

}  // namespace mobtown
