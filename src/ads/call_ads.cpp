/*
 * Fills the run's ad switches from the remote configuration and lets a placement ask the ad
 * manager for its ad only while those switches allow it. Start-up is a chain of callbacks: Start
 * has the dependencies checked, OnDependencies sets the defaults, FetchDataAsync fetches,
 * FetchComplete checks the outcome and activates, and ApplyFetchedValues copies the values into
 * GameState. Exits along the chain set startUpEnded_, so a waiting screen can tell a finished
 * start-up from one still under way. Placements read the switches at the moment they are called,
 * so a call made before the chain is through sees whatever GameState holds by then.
 */
#include "ads/call_ads.h"

#include <map>
#include <string>

#include "ads/admob_ad_manager.h"
#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "platform/core/live.h"
#include "platform/core/log.h"
#include "platform/core/switches.h"
#include "platform/services/run_services.h"

namespace mobtown {

namespace {

// Null when the run has no live ad manager; callers test the pointer first and then ask for no ad.
AdmobAdManager* Manager(Engine& engine) {
    return Live<AdmobAdManager>(engine).get();
}

}  // namespace

MOBTOWN_TYPE(CallAds)

void CallAds::Describe(Describer<CallAds>& d) {
    MOBTOWN_GAME_FIELD(d, isRemoteConfig);
    MOBTOWN_GAME_FIELD(d, dataFetched);
    MOBTOWN_INSTANCE(d, instance);
    // The switches are described from the same table ReadSwitches walks, so an entry added there
    // is both published and fetched under one key. The member pointer is copied into the lambda,
    // which looks up the GameState of the engine it is handed, so each run reaches its own switch.
    for (const AdSwitch& s : AdSwitches())
        d.RunField(s.key, [value = s.value](Engine& e) -> bool& { return GameOf(e).*value; });

    MOBTOWN_OP(d, showAdMobBannerTopLeft);
    MOBTOWN_OP(d, showAdMobBannerTopRight);
    MOBTOWN_OP(d, showAdMobRectangleBannerBottomLeft);
    MOBTOWN_OP(d, Reward_Scene_1);
    MOBTOWN_OP(d, Reward_Scene_2);
    MOBTOWN_OP(d, Splash_Inter);
    MOBTOWN_OP(d, Home);
    MOBTOWN_OP(d, Next);
    MOBTOWN_OP(d, Complete);
    MOBTOWN_OP(d, Failed);
    MOBTOWN_OP(d, Pause);
    MOBTOWN_OP(d, Decline);
    MOBTOWN_OP(d, Profile_Inter_1);
    MOBTOWN_OP(d, Profile_Inter_2);
    MOBTOWN_OP(d, Claim_Inter);
    MOBTOWN_OP(d, Setting_Inter_1);
    MOBTOWN_OP(d, Setting_Inter_2);
    MOBTOWN_OP(d, Garage_Inter);
    MOBTOWN_OP(d, ModeBack_Inter);
    MOBTOWN_OP(d, Level_Inter);
}

// ---- start-up against the remote configuration ----
// Each step completes on the game thread; a step that does not succeed ends the start-up
// and leaves every switch as it is (false), so the run shows no ad at all.

void CallAds::Start() {
    // Published before anything can fail: even a run without remote configuration has a gate to
    // call, and its placements then find their switches off.
    Live<CallAds>(engine()) = this;
    engine().DontDestroyOnLoad(gameObject());
    RemoteConfigClient* client = RunServices::remoteConfig();
    if (!client) {
        engine().log().Error("No remote configuration in this run: every ad placement stays off");
        startUpEnded_ = true;
        return;
    }
    // The completion may come after the gate's scene object is gone, so the callbacks of this
    // chain hold a Ref and not a bare this.
    client->CheckAndFixDependencies([self = Ref<CallAds>(this)](DependencyStatus status) {
        self.Call(&CallAds::OnDependencies, status);
    });
}

void CallAds::OnDependencies(DependencyStatus status) {
    // The client is asked for again at each step and not carried over from Start, since it may
    // have gone while the step was pending. The status is tested first, so a dependency failure is
    // logged even when there is no client.
    RemoteConfigClient* client = RunServices::remoteConfig();
    if (status != DependencyStatus::Available) {
        engine().log().Error("Could not resolve Firebase dependencies: " +
                             std::string(DependencyStatusName(status)));
        startUpEnded_ = true;
        return;
    }
    if (!client) {
        startUpEnded_ = true;
        return;
    }
    engine().log().Info("Firebase dependencies are available!");
    client->SetAnalyticsCollectionEnabled(true);
    engine().log().Info("Firebase Analytics Enabled!");
    // No in-app defaults: a key the server does not define reads as false.
    client->SetDefaults({}, [self = Ref<CallAds>(this)] {
        CallAds* gate = self.get();
        if (!gate) return;
        gate->engine().log().Info("RemoteConfig configured and ready!");
        // Set before the fetch begins: isRemoteConfig says that the client is ready for use, while
        // dataFetched, set in ApplyFetchedValues, says that values have arrived.
        GameOf(gate->engine()).isRemoteConfig = true;
        gate->FetchDataAsync();
    });
}

// The client keeps no cache, so every fetch goes to the source.
void CallAds::FetchDataAsync() {
    RemoteConfigClient* client = RunServices::remoteConfig();
    if (!client) {
        startUpEnded_ = true;
        return;
    }
    engine().log().Info("Fetching data...");
    // Raised before Fetch is called, so that a completion delivered from inside that call would
    // still be the last to write the flag.
    awaitingFetch_ = true;
    client->Fetch([self = Ref<CallAds>(this)](const RemoteConfigFetchResult& result) {
        self.Call(&CallAds::FetchComplete, result);
    });
}

void CallAds::FetchComplete(const RemoteConfigFetchResult& result) {
    // Lowered ahead of every early return below, so AwaitingFetch turns false whatever the outcome
    // was.
    awaitingFetch_ = false;
    RemoteConfigClient* client = RunServices::remoteConfig();
    if (!result.isCompleted) {
        engine().log().Info("Retrieval hasn't finished.");
        startUpEnded_ = true;
        return;
    }
    if (!client) {
        startUpEnded_ = true;
        return;
    }
    // A completed request may still have failed; isCompleted only says that it ran to its end. The
    // client's Info holds the actual result, and nothing is activated unless that is Success.
    const RemoteConfigInfo info = client->Info();
    if (info.lastFetchStatus != LastFetchStatus::Success) {
        engine().log().Info("FetchComplete failed. Status: " +
                            std::string(LastFetchStatusName(info.lastFetchStatus)));
        // Why, for whoever looks after the configuration source.
        if (!info.lastFetchError.empty())
            engine().log().Info("Remote configuration not fetched: " + info.lastFetchError);
        startUpEnded_ = true;
        return;
    }
    // fetchTime is copied into the callback because info is a local that is gone once this method
    // returns. The bool is ignored, so the values are applied whichever way it comes.
    client->Activate([self = Ref<CallAds>(this), fetchTime = info.fetchTime](bool) {
        self.Call(&CallAds::ApplyFetchedValues, fetchTime);
    });
}

void CallAds::ApplyFetchedValues(const std::string& fetchTime) {
    engine().log().Info("Remote data loaded. Last fetch time " + fetchTime + ".");
    GameOf(engine()).dataFetched = true;
    if (RemoteConfigClient* client = RunServices::remoteConfig()) ReadSwitches(*client);
    startUpEnded_ = true;
}

// Overwrites every switch in the table, so one that was on goes off when its key now reads false.
// AllAds and the placements are filled in the same loop, with no placement running in between.
void CallAds::ReadSwitches(const RemoteConfigClient& client) {
    GameState& game = GameOf(engine());
    for (const AdSwitch& s : AdSwitches()) game.*s.value = client.GetBool(s.key);
}

// ---- placements ----

bool CallAds::On(bool GameState::*placementSwitch) {
    // AllAds outranks the placements: with AllAds false and next true the answer is false, and
    // with AllAds true and next false it is false for next alone.
    const GameState& game = GameOf(engine());
    return game.AllAds && game.*placementSwitch;
}

// Shared by the interstitial placements, which differ only in the switch they pass. A game frozen
// at time scale 0 before the call runs at 1 after it, even with the placement off.
void CallAds::ShowInterstitial(bool GameState::*placementSwitch) {
    if (On(placementSwitch))
        if (AdmobAdManager* manager = Manager(engine())) manager->ShowAdmobInterstitialAd();
    // Whether or not an ad was asked for or shown: a caller that wants the game frozen
    // sets the time scale again after the call.
    Time::SetTimeScale(1.0f);
}

// Leaves the time scale alone, unlike ShowInterstitial. What the ad will grant is not passed here:
// it is the kind already written to Reward.
void CallAds::ShowRewarded(bool GameState::*placementSwitch) {
    if (On(placementSwitch))
        if (AdmobAdManager* manager = Manager(engine()))
            manager->Show_RewardedVideoAd_RewardedIntersitialAd();
}

void CallAds::showAdMobBannerTopLeft() {
    if (On(&GameState::Topleft))
        if (AdmobAdManager* manager = Manager(engine())) manager->ShowAdMobBannerTopLeft();
}

void CallAds::showAdMobBannerTopRight() {
    if (On(&GameState::TopRight))
        if (AdmobAdManager* manager = Manager(engine())) manager->ShowAdMobBannerTopRight();
}

void CallAds::showAdMobRectangleBannerBottomLeft() {
    if (On(&GameState::Rectangle))
        if (AdmobAdManager* manager = Manager(engine()))
            manager->ShowAdMobRectangleBannerBottomLeft();
}

void CallAds::Reward_Scene_1() {
    ShowRewarded(&GameState::reward_Scene_1);
}
void CallAds::Reward_Scene_2() {
    ShowRewarded(&GameState::reward_Scene_2);
}

// The notice shows only while an ad was asked for: the ad manager takes it down again
// when the ad pays out or 1.5 s later. With the placement off no ad is asked for, and a
// notice shown then would have nothing to take it down.
bool CallAds::RequestRewarded(Engine& engine, int rewardKind, RewardedPlacement placement) {
    const bool menu = placement == RewardedPlacement::Menu;
    GameState& game = GameOf(engine);
    // Must come before the ad is asked for, because the payout goes by what Reward holds. It is
    // written with the placement off too; the false result then leaves the granting to the caller.
    game.Reward = rewardKind;
    Live<CallAds>(engine).Call(menu ? &CallAds::Reward_Scene_1 : &CallAds::Reward_Scene_2);
    // Repeats the test made by On, since the placement operations return nothing. With AllAds and
    // reward_Scene_1 on but reward_Scene_2 off, a Menu request returns true and shows the notice,
    // while a Level request returns false and shows none.
    const bool asked = (menu ? game.reward_Scene_1 : game.reward_Scene_2) && game.AllAds;
    if (asked)
        Live<AdmobAdManager>(engine).With(
            [](AdmobAdManager& ads) { SetShown(ads.NoNetPanel, true); });
    return asked;
}

void CallAds::Splash_Inter() {
    ShowInterstitial(&GameState::Splash_Int);
}
void CallAds::Home() {
    ShowInterstitial(&GameState::home);
}
void CallAds::Next() {
    ShowInterstitial(&GameState::next);
}
void CallAds::Complete() {
    ShowInterstitial(&GameState::complete);
}
void CallAds::Failed() {
    ShowInterstitial(&GameState::failed);
}
// Sets the time scale to 1 like the others, so a pause screen has to freeze the game after this
// call, not before it.
void CallAds::Pause() {
    ShowInterstitial(&GameState::pause);
}
void CallAds::Decline() {
    ShowInterstitial(&GameState::decline);
}
void CallAds::Profile_Inter_1() {
    ShowInterstitial(&GameState::profile_Inter_1);
}
void CallAds::Profile_Inter_2() {
    ShowInterstitial(&GameState::profile_Inter_2);
}
void CallAds::Claim_Inter() {
    ShowInterstitial(&GameState::claim_Inter);
}
void CallAds::Setting_Inter_1() {
    ShowInterstitial(&GameState::setting_Inter_1);
}
void CallAds::Setting_Inter_2() {
    ShowInterstitial(&GameState::setting_Inter_2);
}
void CallAds::Garage_Inter() {
    ShowInterstitial(&GameState::garage_Inter);
}
void CallAds::ModeBack_Inter() {
    ShowInterstitial(&GameState::modeBack_Inter);
}
void CallAds::Level_Inter() {
    ShowInterstitial(&GameState::level_Inter);
}

}  // namespace mobtown
