#include "menu/level_selection.h"

#include "ads/admob_ad_manager.h"
#include "ads/call_ads.h"
#include "core/game_state.h"
#include "core/saved_keys.h"
#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "platform/core/live.h"
#include "platform/core/switches.h"
#include "platform/device/prefs_store.h"
#include "platform/ui/ui.h"

namespace mobtown {

namespace {

constexpr const char* kGameplayScene = "Gangster Mode";
constexpr float kLoadingSeconds = 4.0f;
// The screen never dims or sleeps while the game runs.
constexpr int kNeverSleep = -1;

}  // namespace

MOBTOWN_TYPE(LevelSelection)

void LevelSelection::Describe(Describer<LevelSelection>& d) {
    MOBTOWN_FIELD(d, Lockbtn);
    MOBTOWN_FIELD(d, UnLockbtn);
    MOBTOWN_FIELD(d, LevelPanel);
    MOBTOWN_FIELD(d, LoadingPanel);
    MOBTOWN_FIELD(d, Level1CompleteImage);
    MOBTOWN_GAME_FIELD(d, LevelNo);
    MOBTOWN_OP(d, LevelSelect);
    MOBTOWN_OP(d, UnlockLevels);
}

void LevelSelection::Start() {
    Engine& run = engine();
    run.timeScale = 1.0f;
    run.targetFrameRate = 0;
    run.sleepTimeout = kNeverSleep;
    UnlockLevels();
}

// Only opens: a level the scene shows locked stays locked unless its key holds exactly 1.
void LevelSelection::UnlockLevels() {
    for (int i = 0; i < UnLockbtn.Count(); ++i) {
        if (engine().prefs().GetInt(keys::UnlockLevel(i), 0) != 1) continue;
        if (Button* button = ComponentOf<Button>(UnLockbtn[i])) button->interactable = true;
        SetShown(Lockbtn[i], false);
    }
    // The mark of a completed first level follows that level's own key.
    if (engine().prefs().GetInt(keys::UnlockLevel(0), 0) == 0) SetShown(Level1CompleteImage, false);
}

void LevelSelection::LevelSelect(int No) {
    GameOf(engine()).LevelNo = No;
    SetShown(LevelPanel, false);
    Live<CallAds>(engine()).Call(&CallAds::showAdMobRectangleBannerBottomLeft);
    SetShown(LoadingPanel, true);
    StartRoutine("ChangeScene", ChangeScene());
}

Routine LevelSelection::ChangeScene() {
    co_await Wait(kLoadingSeconds);
    Live<AdmobAdManager>(engine()).Call(&AdmobAdManager::HideAdmobBottomLeftBanner);
    SceneManager::LoadScene(kGameplayScene);
}

}  // namespace mobtown
