#include "core/splash.h"

#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "platform/device/device.h"

namespace mobtown {

int Splash::MemorySize = 0;

MOBTOWN_TYPE(Splash)

void Splash::Describe(Describer<Splash>& d) {
    MOBTOWN_STATIC(d, MemorySize, 0);
}

int Splash::MemoryTier(int megabytes) {
    if (megabytes < 2050) return 0;
    if (megabytes < 5000) return 1;
    return 2;
}

void Splash::Start() {
    MemorySize = MemoryTier(engine().device().MemoryMb());
    StartRoutine("SceneDely", SceneDely());
}

Routine Splash::SceneDely() {
    co_await Wait(1.0f);
    SceneManager::LoadSceneAsync("Splash 1");
}

}  // namespace mobtown
