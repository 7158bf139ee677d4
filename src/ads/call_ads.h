#pragma once
// The gate every ad of the game goes through. It describes the run's ad switches (one
// per placement plus the master switch AllAds, core/game_state.h), fills them once per
// run from the remote configuration, and offers one operation per placement that asks
// the ad manager for its ad only while AllAds and the placement's own switch are both
// on. Operators turn placements on and off on the server without a new release of the
// game.
//
// The object lives in the boot scene and survives every scene load; the rest of the game
// reaches it as the run's Live<CallAds> and reads the switches in the run's GameState.

#include "core/game_state.h"
#include "platform/core/object.h"
#include "platform/core/ref.h"
#include "platform/services/remote_config.h"

namespace mobtown {

class CallAds : public Script {
    MOBTOWN_COMPONENT(CallAds, Script)
  public:
    // The gate that started is the run's `Live<CallAds>` (described as `instance`).

    // Publishes the gate, keeps it across scene loads and runs the one start-up against
    // the remote configuration of this run.
    void Start() override;

    // ---- banner placements ----
    void showAdMobBannerTopLeft();
    void showAdMobBannerTopRight();
    void showAdMobRectangleBannerBottomLeft();

    // ---- rewarded placements (the caller has written the run's Reward) ----
    void Reward_Scene_1();
    void Reward_Scene_2();
    // Where a screen offers a rewarded ad: the menu's placement (Reward_Scene_1) or a
    // level's (Reward_Scene_2).
    enum class RewardedPlacement { Menu, Level };
    // A screen's offer of a rewarded ad that grants `rewardKind`: the ad manager learns
    // what to grant, the placement's ad is asked for and the manager's notice shows until
    // it comes. False when that placement's ads are off, so the caller may grant at once.
    static bool RequestRewarded(Engine& engine, int rewardKind, RewardedPlacement placement);

    // ---- interstitial placements: each leaves the time scale at 1 ----
    void Splash_Inter();
    void Home();
    void Next();
    void Complete();
    void Failed();
    void Pause();
    void Decline();
    void Profile_Inter_1();
    void Profile_Inter_2();
    void Claim_Inter();
    void Setting_Inter_1();
    void Setting_Inter_2();
    void Garage_Inter();
    void ModeBack_Inter();
    void Level_Inter();

    // The start-up has come to its end: the switches were read, or a step did not
    // succeed and they stay as they are for the run.
    bool StartUpEnded() const { return startUpEnded_; }
    // The fetch was asked for and its completion has not arrived yet.
    bool AwaitingFetch() const { return awaitingFetch_; }

  private:
    void OnDependencies(DependencyStatus status);
    void FetchDataAsync();
    void FetchComplete(const RemoteConfigFetchResult& result);
    void ApplyFetchedValues(const std::string& fetchTime);
    void ReadSwitches(const RemoteConfigClient& client);

    // Whether AllAds and the placement's own switch are both on in this run.
    bool On(bool GameState::*placementSwitch);
    void ShowInterstitial(bool GameState::*placementSwitch);
    void ShowRewarded(bool GameState::*placementSwitch);

    bool startUpEnded_ = false;
    bool awaitingFetch_ = false;
};

}  // namespace mobtown
