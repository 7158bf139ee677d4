// The level's outcome: the goal check after each kill, the level-complete sequence with
// its coins, unlock and reward offers, the fail sequence, skipping a level for a rewarded
// ad, and leaving the level for the next one, a restart or the main menu.
#include <string>

#include "ads/admob_ad_manager.h"
#include "ads/call_ads.h"
#include "ads/reward_grants.h"
#include "core/coins.h"
#include "core/game_state.h"
#include "core/saved_keys.h"
#include "level/animations_handler.h"
#include "level/game_manager.h"
#include "level/scene_switches.h"
#include "platform/audio/audio.h"
#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "platform/core/live.h"
#include "platform/core/log.h"
#include "platform/device/prefs_store.h"
#include "platform/physics/physics.h"
#include "platform/ui/ui.h"

namespace mobtown {

namespace {

constexpr int kCompletionCoins = 1000;
constexpr int kOfferCoins = 1000;
constexpr int kRewardVehicleOwed = 1;
constexpr float kBannerSeconds = 1.5f;
constexpr float kScreenSeconds = 2.0f;
constexpr float kLoadingSeconds = 3.0f;
constexpr float kNoticeSeconds = 1.5f;
constexpr int kFailMenu = 0;
constexpr int kCompleteMenu = 2;
constexpr const char* kMainMenu = "MainMenu";

void HideBottomLeftBanner(Engine& engine) {
    Live<AdmobAdManager>(engine).Call(&AdmobAdManager::HideAdmobBottomLeftBanner);
}

void ShowBottomLeftBanner(Engine& engine) {
    Live<CallAds>(engine).Call(&CallAds::showAdMobRectangleBannerBottomLeft);
}

void SetHudCanvas(const Ref<AnimationsHandler>& director, bool enabled) {
    director.With([&](AnimationsHandler& ah) { SetEnabledOf(ah.PlayerCanvas, enabled); });
}

}  // namespace

void GameManager::DescribeOutcomeOps(Describer<GameManager>& d) {
    MOBTOWN_OP(d, CompleteFn);
    d.Op("CompleteDely", &GameManager::StartCompleteDely);
    MOBTOWN_OP(d, FailFn);
    d.Op("FailDely", &GameManager::StartFailDely);
    MOBTOWN_OP(d, After_1_Reward);
    MOBTOWN_OP(d, After_2_Reward);
    MOBTOWN_OP(d, After_3_Reward);
    MOBTOWN_OP(d, Complete_1_Reward);
    MOBTOWN_OP(d, Complete_2_Reward);
    MOBTOWN_OP(d, Complete_3_Reward);
    MOBTOWN_OP(d, decline);
    MOBTOWN_OP(d, SkipLevel);
    MOBTOWN_OP(d, SkipLevelCallFn);
    MOBTOWN_OP(d, NextFn);
    d.Op("NextCor", &GameManager::StartNextCor);
    MOBTOWN_OP(d, RestartFn);
    d.Op("RestartCor", &GameManager::StartRestartCor);
    MOBTOWN_OP(d, HomeFn);
    d.Op("HomeDely", &GameManager::StartHomeDely);
    d.Op("NoNetPanelDely", &GameManager::StartNoNetPanelDely);
}

void GameManager::StartCompleteDely() {
    StartRoutine("CompleteDely", CompleteDely());
}
void GameManager::StartFailDely() {
    StartRoutine("FailDely", FailDely());
}
void GameManager::StartNoNetPanelDely() {
    StartRoutine("NoNetPanelDely", NoNetPanelDely());
}

// ---- complete ----

void GameManager::CompleteFn() {
    // A level without a required count is never won by an empty entry read as 0.
    if (Lvl < 0 || Lvl >= LevelCompleteCountsRequired.Count()) {
        engine().log().Error(
            "GameManager: LevelCompleteCountsRequired has no count for level index " +
            std::to_string(Lvl));
        return;
    }
    if (LevelCompleteCounter < LevelCompleteCountsRequired[Lvl]) return;
    SetShown(Bgmusic, false);
    SetShown(CharacterBGM, false);
    if (Lvl == 0)
        StartJailEscapeAni();
    else if (Lvl == 1)
        StartLvl2EndAnimationDely();
    else
        StartCompleteDely();
}

Routine GameManager::CompleteDely() {
    // Once per scene load: a second start pays nothing.
    if (CompCount != 0) co_return;
    CompCount = 1;
    Live<CallAds>(engine()).Call(&CallAds::Complete);
    SetShown(ChaseCamera, false);
    SetShown(MiniMapFolder, false);
    SetHudCanvas(Ah, false);
    SetShown(LvlComopleteImage, true);
    const int level = GameOf(engine()).LevelNo;
    CompText = level + 1;
    LevelCompleteImageText.With([&](Text& label) { label.text = std::to_string(CompText); });
    AddCoins(engine(), kCompletionCoins, "level complete");
    engine().prefs().SetInt(keys::UnlockLevel(level), 1);
    co_await Wait(kBannerSeconds);

    ShowBottomLeftBanner(engine());
    SetShown(LvlComopleteImage, false);
    SetShown(VictoryPanel, true);
    co_await Wait(kScreenSeconds);

    SetShown(VictoryPanel, false);
    switch (level) {
        case 0:
            HideBottomLeftBanner(engine());
            SetShown(Rewards[0], true);
            break;
        case 1:
            HideBottomLeftBanner(engine());
            SetShown(Rewards[1], true);
            break;
        case 2:
            HideBottomLeftBanner(engine());
            SetShown(Panels[kCompleteMenu], true);
            break;
        case 3:
            SetShown(Panels[kCompleteMenu], true);
            break;
        case 4:
            HideBottomLeftBanner(engine());
            engine().log().Info("222");
            SetShown(Rewards[2], true);
            break;
        default:
            break;
    }
}

// ---- fail ----

// Every call starts another run: a fail has no once-only guard.
void GameManager::FailFn() {
    StartFailDely();
}

Routine GameManager::FailDely() {
    SetShown(UI, false);
    // All sound stays muted until a level set-up applies the saved volume again.
    AudioListener::SetVolume(0);
    Live<CallAds>(engine()).Call(&CallAds::Failed);
    SetShown(Bgmusic, false);
    SetShown(CharacterBGM, false);
    SetShown(ChaseCamera, false);
    SetShown(MiniMapFolder, false);
    SetShown(LvlFailImage, true);
    SetHudCanvas(Ah, false);
    FailText = GameOf(engine()).LevelNo + 1;
    LevelFailImageText.With([&](Text& label) { label.text = std::to_string(FailText); });
    // The car freezes where it is.
    if (auto* body = ComponentOf<Rigidbody>(AllCars)) body->isKinematic = true;
    co_await Wait(kBannerSeconds);

    ShowBottomLeftBanner(engine());
    SetShown(LvlFailImage, false);
    SetShown(DefeatPanel, true);
    co_await Wait(kScreenSeconds);

    SetShown(DefeatPanel, false);
    SetShown(Panels[kFailMenu], true);
}

// ---- end-of-level reward offers and the level skip ----

void GameManager::RequestReward(int rewardKind, void (GameManager::*grant)()) {
    // While these ads are off the reward is the player's at once.
    if (!CallAds::RequestRewarded(engine(), rewardKind, CallAds::RewardedPlacement::Level))
        (this->*grant)();
}

void GameManager::After_1_Reward() {
    RequestReward(reward_kind::Complete1, &GameManager::Complete_1_Reward);
}
void GameManager::After_2_Reward() {
    RequestReward(reward_kind::Complete2, &GameManager::Complete_2_Reward);
}
void GameManager::After_3_Reward() {
    RequestReward(reward_kind::Complete3, &GameManager::Complete_3_Reward);
}

void GameManager::CloseOffer(int offer) {
    SetShown(Rewards[offer], false);
    SetShown(Panels[kCompleteMenu], true);
    ShowBottomLeftBanner(engine());
}

// The reward vehicle is driven from the next level on, until the garage takes it over.
void GameManager::Complete_1_Reward() {
    engine().prefs().SetInt(keys::Complete_2_Reward, kRewardVehicleOwed);
    CloseOffer(0);
}

void GameManager::Complete_2_Reward() {
    CloseOffer(1);
    AddCoins(engine(), kOfferCoins, "end-of-level offer");
}

// The third offer's promise is the scene's; it grants nothing of its own.
void GameManager::Complete_3_Reward() {
    CloseOffer(2);
}

void GameManager::decline() {
    Live<CallAds>(engine()).Call(&CallAds::Decline);
    SetShown(Rewards[0], false);
    SetShown(Rewards[1], false);
    SetShown(Rewards[2], false);
    SetShown(Panels[kCompleteMenu], true);
    ShowBottomLeftBanner(engine());
}

void GameManager::SkipLevel() {
    RequestReward(reward_kind::SkipLevel, &GameManager::SkipLevelCallFn);
}

// Skipping unlocks what completing would have unlocked; LevelNo is still the skipped
// level's until the reload. No coins are paid.
void GameManager::SkipLevelCallFn() {
    StartNextCor();
    engine().prefs().SetInt(keys::UnlockLevel(GameOf(engine()).LevelNo), 1);
}

// ---- leaving the level ----

bool GameManager::BeginLeaving() {
    if (leaving_) {
        engine().log().Info("GameManager: the level is already being left");
        return false;
    }
    leaving_ = true;
    return true;
}

void GameManager::NextFn() {
    if (leaving_) return;
    Live<CallAds>(engine()).Call(&CallAds::Next);
    StartNextCor();
}

void GameManager::StartNextCor() {
    if (BeginLeaving()) StartRoutine("NextCor", NextCor());
}

Routine GameManager::NextCor() {
    SetShown(Loading, true);
    co_await Wait(kLoadingSeconds);
    HideBottomLeftBanner(engine());
    int& level = GameOf(engine()).LevelNo;
    if (level < Levels.Count() - 1) {
        ++level;
        SceneManager::LoadSceneAsync(SceneManager::ActiveBuildIndex());
    } else {
        SceneManager::LoadSceneAsync(kMainMenu);
    }
}

void GameManager::RestartFn() {
    StartRestartCor();
}

void GameManager::StartRestartCor() {
    if (BeginLeaving()) StartRoutine("RestartCor", RestartCor());
}

Routine GameManager::RestartCor() {
    SetShown(Loading, true);
    co_await Wait(kLoadingSeconds);
    HideBottomLeftBanner(engine());
    SceneManager::LoadSceneAsync(SceneManager::ActiveBuildIndex());
}

void GameManager::HomeFn() {
    StartHomeDely();
}

void GameManager::StartHomeDely() {
    if (BeginLeaving()) StartRoutine("HomeDely", HomeDely());
}

Routine GameManager::HomeDely() {
    SetShown(Loading, true);
    Live<CallAds>(engine()).Call(&CallAds::Home);
    co_await Wait(kLoadingSeconds);
    HideBottomLeftBanner(engine());
    SceneManager::LoadSceneAsync(kMainMenu);
}

Routine GameManager::NoNetPanelDely() {
    SetShown(NoNetPanel, true);
    co_await Wait(kNoticeSeconds);
    SetShown(NoNetPanel, false);
}

}  // namespace mobtown
