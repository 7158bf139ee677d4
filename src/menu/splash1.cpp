/*
 * Runs one routine from Start that puts up the picture, asks for the ad, waits a fixed time and
 * then begins loading the menu in the background.
 */
#include "menu/splash1.h"

#include "ads/call_ads.h"
#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "platform/core/live.h"

namespace mobtown {

MOBTOWN_TYPE(Splash1)

void Splash1::Describe(Describer<Splash1>& d) {
    MOBTOWN_FIELD(d, Loading);
}

void Splash1::Start() {
    StartRoutine("SceneDely", SceneDely());
}

Routine Splash1::SceneDely() {
    Loading.Call(&GameObject::SetActive, true);
    Live<CallAds>(engine()).Call(&CallAds::Splash_Inter);
    co_await Wait(2.0f);
    SceneManager::LoadSceneAsync("MainMenu");
}

}  // namespace mobtown
