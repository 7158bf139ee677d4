#include "ads/call_ads.h"

#include <map>
#include <string>

#include "ads/admob_ad_manager.h"
#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/switches.h"
#include "platform/services/run_services.h"

namespace mobtown {

bool CallAds::isRemoteConfig = false;
bool CallAds::dataFetched = false;
Ref<CallAds> CallAds::instance;

bool CallAds::AllAds = false;
bool CallAds::Topleft = false;
bool CallAds::TopRight = false;
bool CallAds::Rectangle = false;
bool CallAds::Splash_Int = false;
bool CallAds::reward_Scene_1 = false;
bool CallAds::reward_Scene_2 = false;
bool CallAds::home = false;
bool CallAds::next = false;
bool CallAds::complete = false;
bool CallAds::failed = false;
bool CallAds::pause = false;
bool CallAds::decline = false;
bool CallAds::profile_Inter_1 = false;
bool CallAds::profile_Inter_2 = false;
bool CallAds::claim_Inter = false;
bool CallAds::setting_Inter_1 = false;
bool CallAds::setting_Inter_2 = false;
bool CallAds::garage_Inter = false;
bool CallAds::modeBack_Inter = false;
bool CallAds::level_Inter = false;

namespace {

// Every switch with the remote key it is read from: the same text as its name.
struct RemoteSwitch {
    const char* key;
    bool* value;
};
const RemoteSwitch kSwitches[] = {
    {"AllAds", &CallAds::AllAds},
    {"Topleft", &CallAds::Topleft},
    {"TopRight", &CallAds::TopRight},
    {"Rectangle", &CallAds::Rectangle},
    {"Splash_Int", &CallAds::Splash_Int},
    {"reward_Scene_1", &CallAds::reward_Scene_1},
    {"reward_Scene_2", &CallAds::reward_Scene_2},
    {"home", &CallAds::home},
    {"next", &CallAds::next},
    {"complete", &CallAds::complete},
    {"failed", &CallAds::failed},
    {"pause", &CallAds::pause},
    {"decline", &CallAds::decline},
    {"profile_Inter_1", &CallAds::profile_Inter_1},
    {"profile_Inter_2", &CallAds::profile_Inter_2},
    {"claim_Inter", &CallAds::claim_Inter},
    {"setting_Inter_1", &CallAds::setting_Inter_1},
    {"setting_Inter_2", &CallAds::setting_Inter_2},
    {"garage_Inter", &CallAds::garage_Inter},
    {"modeBack_Inter", &CallAds::modeBack_Inter},
    {"level_Inter", &CallAds::level_Inter},
};

AdmobAdManager* Manager() {
    return AdmobAdManager::instance.get();
}

}  // namespace

MOBTOWN_TYPE(CallAds)

void CallAds::Describe(Describer<CallAds>& d) {
    MOBTOWN_STATIC(d, isRemoteConfig, false);
    MOBTOWN_STATIC(d, dataFetched, false);
    MOBTOWN_INSTANCE(d, instance);
    for (const RemoteSwitch& s : kSwitches) d.Static(s.key, s.value, false);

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

bool CallAds::IsSwitch(std::string_view key) {
    for (const RemoteSwitch& s : kSwitches)
        if (key == s.key) return true;
    return false;
}

// ---- start-up against the remote configuration ----
// Each step completes on the game thread; a step that does not succeed ends the start-up
// and leaves every switch as it is (false), so the run shows no ad at all.

void CallAds::Start() {
    instance = this;
    Engine::Current().DontDestroyOnLoad(gameObject());
    RemoteConfigClient* client = RunServices::remoteConfig();
    if (!client) {
        engine().log().Error("No remote configuration in this run: every ad placement stays off");
        startUpEnded_ = true;
        return;
    }
    client->CheckAndFixDependencies([self = Ref<CallAds>(this)](DependencyStatus status) {
        self.Call(&CallAds::OnDependencies, status);
    });
}

void CallAds::OnDependencies(DependencyStatus status) {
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
        isRemoteConfig = true;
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
    awaitingFetch_ = true;
    client->Fetch([self = Ref<CallAds>(this)](const RemoteConfigFetchResult& result) {
        self.Call(&CallAds::FetchComplete, result);
    });
}

void CallAds::FetchComplete(const RemoteConfigFetchResult& result) {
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
    client->Activate([self = Ref<CallAds>(this), fetchTime = info.fetchTime](bool) {
        self.Call(&CallAds::ApplyFetchedValues, fetchTime);
    });
}

void CallAds::ApplyFetchedValues(const std::string& fetchTime) {
    engine().log().Info("Remote data loaded. Last fetch time " + fetchTime + ".");
    dataFetched = true;
    if (RemoteConfigClient* client = RunServices::remoteConfig()) ReadSwitches(*client);
    startUpEnded_ = true;
}

void CallAds::ReadSwitches(const RemoteConfigClient& client) {
    for (const RemoteSwitch& s : kSwitches) *s.value = client.GetBool(s.key);
}

// ---- placements ----

void CallAds::ShowInterstitial(bool placementSwitch) {
    if (On(placementSwitch))
        if (AdmobAdManager* manager = Manager()) manager->ShowAdmobInterstitialAd();
    // Whether or not an ad was asked for or shown: a caller that wants the game frozen
    // sets the time scale again after the call.
    Time::SetTimeScale(1.0f);
}

void CallAds::ShowRewarded(bool placementSwitch) {
    if (On(placementSwitch))
        if (AdmobAdManager* manager = Manager())
            manager->Show_RewardedVideoAd_RewardedIntersitialAd();
}

void CallAds::showAdMobBannerTopLeft() {
    if (On(Topleft))
        if (AdmobAdManager* manager = Manager()) manager->ShowAdMobBannerTopLeft();
}

void CallAds::showAdMobBannerTopRight() {
    if (On(TopRight))
        if (AdmobAdManager* manager = Manager()) manager->ShowAdMobBannerTopRight();
}

void CallAds::showAdMobRectangleBannerBottomLeft() {
    if (On(Rectangle))
        if (AdmobAdManager* manager = Manager()) manager->ShowAdMobRectangleBannerBottomLeft();
}

void CallAds::Reward_Scene_1() {
    ShowRewarded(reward_Scene_1);
}
void CallAds::Reward_Scene_2() {
    ShowRewarded(reward_Scene_2);
}

bool CallAds::RequestRewarded(int rewardKind, RewardedPlacement placement) {
    const bool menu = placement == RewardedPlacement::Menu;
    AdmobAdManager::Reward = rewardKind;
    instance.Call(menu ? &CallAds::Reward_Scene_1 : &CallAds::Reward_Scene_2);
    AdmobAdManager::instance.With([](AdmobAdManager& ads) { SetShown(ads.NoNetPanel, true); });
    return (menu ? reward_Scene_1 : reward_Scene_2) && AllAds;
}

void CallAds::Splash_Inter() {
    ShowInterstitial(Splash_Int);
}
void CallAds::Home() {
    ShowInterstitial(home);
}
void CallAds::Next() {
    ShowInterstitial(next);
}
void CallAds::Complete() {
    ShowInterstitial(complete);
}
void CallAds::Failed() {
    ShowInterstitial(failed);
}
void CallAds::Pause() {
    ShowInterstitial(pause);
}
void CallAds::Decline() {
    ShowInterstitial(decline);
}
void CallAds::Profile_Inter_1() {
    ShowInterstitial(profile_Inter_1);
}
void CallAds::Profile_Inter_2() {
    ShowInterstitial(profile_Inter_2);
}
void CallAds::Claim_Inter() {
    ShowInterstitial(claim_Inter);
}
void CallAds::Setting_Inter_1() {
    ShowInterstitial(setting_Inter_1);
}
void CallAds::Setting_Inter_2() {
    ShowInterstitial(setting_Inter_2);
}
void CallAds::Garage_Inter() {
    ShowInterstitial(garage_Inter);
}
void CallAds::ModeBack_Inter() {
    ShowInterstitial(modeBack_Inter);
}
void CallAds::Level_Inter() {
    ShowInterstitial(level_Inter);
}

}  // namespace mobtown
