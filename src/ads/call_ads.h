#pragma once
// The gate every ad of the game goes through. It holds one class-level switch per ad
// placement plus the master switch AllAds, fills them once per run from the remote
// configuration, and offers one operation per placement that asks the ad manager for
// its ad only while AllAds and the placement's own switch are both on. Operators turn
// placements on and off on the server without a new release of the game.
//
// The object lives in the boot scene and survives every scene load; the rest of the game
// reaches it through CallAds::instance and reads the switches without it.
#include <span>
#include <string_view>

#include "platform/core/object.h"
#include "platform/core/ref.h"
#include "platform/services/remote_config.h"

namespace mobtown {

// The ad switches, each named exactly as the remote configuration key it is read from:
// AllAds, the master switch, then one per placement. The switches, their keys and their
// descriptions are all written from this one list.
#define MOBTOWN_AD_SWITCHES(SWITCH)                                                     \
    SWITCH(AllAds)                                                                      \
    SWITCH(Topleft)                                                                     \
    SWITCH(TopRight)                                                                    \
    SWITCH(Rectangle)                                                                   \
    SWITCH(Splash_Int)                                                                  \
    SWITCH(reward_Scene_1)                                                              \
    SWITCH(reward_Scene_2)                                                              \
    SWITCH(home)                                                                        \
    SWITCH(next)                                                                        \
    SWITCH(complete)                                                                    \
    SWITCH(failed)                                                                      \
    SWITCH(pause)                                                                       \
    SWITCH(decline)                                                                     \
    SWITCH(profile_Inter_1)                                                             \
    SWITCH(profile_Inter_2)                                                             \
    SWITCH(claim_Inter)                                                                 \
    SWITCH(setting_Inter_1)                                                             \
    SWITCH(setting_Inter_2)                                                             \
    SWITCH(garage_Inter)                                                                \
    SWITCH(modeBack_Inter)                                                              \
    SWITCH(level_Inter)

class CallAds : public Script {
    MOBTOWN_COMPONENT(CallAds, Script)
  public:
    // How far the start-up came: defaults registered, fetched values activated.
    static bool isRemoteConfig;
    static bool dataFetched;
    static Ref<CallAds> instance;

    // The switches: false until a fetch succeeds.
#define MOBTOWN_DECLARE_AD_SWITCH(name) static inline bool name = false;
    MOBTOWN_AD_SWITCHES(MOBTOWN_DECLARE_AD_SWITCH)
#undef MOBTOWN_DECLARE_AD_SWITCH

    struct Switch {
        const char* key;  // the remote configuration key, the switch's own name
        bool* value;
    };
    // Every switch, AllAds first.
    static std::span<const Switch> Switches();
    // Whether `key` is one of the remote keys the switches are read from.
    static bool IsSwitch(std::string_view key);

    // Publishes the gate, keeps it across scene loads and runs the one start-up against
    // the remote configuration of this run.
    void Start() override;

    // ---- banner placements ----
    void showAdMobBannerTopLeft();
    void showAdMobBannerTopRight();
    void showAdMobRectangleBannerBottomLeft();

    // ---- rewarded placements (the caller has written AdmobAdManager::Reward) ----
    void Reward_Scene_1();
    void Reward_Scene_2();
    // Where a screen offers a rewarded ad: the menu's placement (Reward_Scene_1) or a
    // level's (Reward_Scene_2).
    enum class RewardedPlacement { Menu, Level };
    // A screen's offer of a rewarded ad that grants `rewardKind`: the ad manager learns
    // what to grant, the placement's ad is asked for and the manager's notice shows until
    // it comes. False when that placement's ads are off, so the caller may grant at once.
    static bool RequestRewarded(int rewardKind, RewardedPlacement placement);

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
    static void ReadSwitches(const RemoteConfigClient& client);

    static bool On(bool placementSwitch) { return AllAds && placementSwitch; }
    static void ShowInterstitial(bool placementSwitch);
    static void ShowRewarded(bool placementSwitch);

    bool startUpEnded_ = false;
    bool awaitingFetch_ = false;
};

}  // namespace mobtown
