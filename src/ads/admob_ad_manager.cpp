// The ad manager's wake-up, interstitials, app-open ads and the return from the
// background. Rewarded formats live in admob_ad_manager_rewarded.cpp, banners in
// admob_ad_manager_banners.cpp.
#include "ads/admob_ad_manager.h"

#include "ads/call_ads.h"
#include "core/game_state.h"
#include "platform/core/describe.h"
#include "platform/core/live.h"
#include "platform/core/log.h"
#include "platform/core/switches.h"
#include "platform/services/run_services.h"
#include "platform/ui/ui.h"

namespace mobtown {

// Starts the ad network, loads interstitial and app-open ads ahead of need, and decides whether a
// return from the background ends in an app-open ad. Awake leads to InitAds, whose callback
// requests the first ad of each format; a later show request uses the held ad, or asks for a load
// when none can be shown. wentToBackground ties the formats together: OnApplicationPause sets it,
// the handlers of other full-screen ads clear it, and DelayInAppOpen reads it after a short wait.
// Callbacks given to the network hold the manager weakly and must check the handle before using
// it.
MOBTOWN_TYPE(AdmobAdManager)

void AdmobAdManager::Describe(Describer<AdmobAdManager>& d) {
    using M = AdmobAdManager;
    MOBTOWN_INSTANCE(d, instance);
    // The scene may give the pending kind a start value.
    d.RunFieldFromScene("Reward", [](Engine& e) -> int& { return GameOf(e).Reward; });

    MOBTOWN_FIELD(d, ShowTestAds);
    MOBTOWN_FIELD(d, stopShowingAds);
    MOBTOWN_FIELD(d, interstitialAdID);
    MOBTOWN_FIELD(d, RewardeInterstitialAdID);
    MOBTOWN_FIELD(d, wantToShowRewardedInterstitialAd);
    MOBTOWN_FIELD(d, rewardedVideoID);
    MOBTOWN_FIELD(d, wantToShowVideoAd);
    MOBTOWN_FIELD(d, appOpenAdID);
    MOBTOWN_FIELD(d, showAppOpenAd);
    MOBTOWN_FIELD(d, admobBannerIds);
    MOBTOWN_FIELD(d, NoNetPanel);

    // Held ads read as whether the manager holds one of that format.
    d.ReadOnly("_interstitialAd", [](const M& m) { return m._interstitialAd != nullptr; });
    d.ReadOnly("appOpenAd", [](const M& m) { return m.appOpenAd != nullptr; });
    d.ReadOnly("_rewardedInterstitialAd",
               [](const M& m) { return m._rewardedInterstitialAd != nullptr; });
    d.ReadOnly("_rewardedAd", [](const M& m) { return m._rewardedAd != nullptr; });

    d.ReadOnly("isLoadingIntersitialAd", [](const M& m) { return m.isLoadingIntersitialAd; });
    d.ReadOnly("wentToBackground", [](const M& m) { return m.wentToBackground; });
    d.ReadOnly("isLoadingRewardedINtersitialAd",
               [](const M& m) { return m.isLoadingRewardedINtersitialAd; });
    d.ReadOnly("isLoadedRewardedIntersitialAd",
               [](const M& m) { return m.isLoadedRewardedIntersitialAd; });
    d.ReadOnly("retryAttemptRewarded", [](const M& m) { return m.retryAttemptRewarded; });

    // Banner slots read as whether the slot holds a banner.
    d.ReadOnly("bannerViewTopLeft", [](const M& m) { return m.bannerViewTopLeft != nullptr; });
    d.ReadOnly("bannerViewTopRight", [](const M& m) { return m.bannerViewTopRight != nullptr; });
    d.ReadOnly("bannerViewRectangleBottomLeft",
               [](const M& m) { return m.bannerViewRectangleBottomLeft != nullptr; });
    d.ReadOnly("bannerViewFullAdaptiveTop",
               [](const M& m) { return m.bannerViewFullAdaptiveTop != nullptr; });
    d.ReadOnly("bannerViewCustomWidthAdaptiveTop",
               [](const M& m) { return m.bannerViewCustomWidthAdaptiveTop != nullptr; });
    d.ReadOnly("bannerViewSmartTop", [](const M& m) { return m.bannerViewSmartTop != nullptr; });
    d.ReadOnly("bannerViewTopLeftLoaded", [](const M& m) { return m.bannerViewTopLeftLoaded; });
    d.ReadOnly("bannerViewTopRightLoaded", [](const M& m) { return m.bannerViewTopRightLoaded; });
    d.ReadOnly("bannerViewRectangleBottomLeftLoaded",
               [](const M& m) { return m.bannerViewRectangleBottomLeftLoaded; });
    d.ReadOnly("bannerViewFullAdaptiveTopLoaded",
               [](const M& m) { return m.bannerViewFullAdaptiveTopLoaded; });
    d.ReadOnly("bannerViewCustomWidthAdaptiveTopLoaded",
               [](const M& m) { return m.bannerViewCustomWidthAdaptiveTopLoaded; });
    d.ReadOnly("bannerViewSmartTopLoaded", [](const M& m) { return m.bannerViewSmartTopLoaded; });
    d.ReadOnly("bannerViewTopLeftShowing", [](const M& m) { return m.bannerViewTopLeftShowing; });
    d.ReadOnly("bannerViewTopRightShowing", [](const M& m) { return m.bannerViewTopRightShowing; });
    d.ReadOnly("bannerViewRectangleBottomLeftShowing",
               [](const M& m) { return m.bannerViewRectangleBottomLeftShowing; });
    d.ReadOnly("bannerViewFullAdaptiveTopShowing",
               [](const M& m) { return m.bannerViewFullAdaptiveTopShowing; });
    d.ReadOnly("bannerViewCustomWidthAdaptiveTopShowing",
               [](const M& m) { return m.bannerViewCustomWidthAdaptiveTopShowing; });
    d.ReadOnly("bannerViewSmartTopShowing", [](const M& m) { return m.bannerViewSmartTopShowing; });
    d.ReadOnly("bannerInc", [](const M& m) { return m.bannerInc; });

    MOBTOWN_OP(d, InitAds);
    MOBTOWN_OP(d, OnInitializationComp);
    MOBTOWN_OP(d, LoadInterstitialAd);
    MOBTOWN_OP(d, ShowAdmobInterstitialAd);
    MOBTOWN_OP(d, LoadAppOpenAd);
    MOBTOWN_OP(d, showAdmobAppOpenAd);
    // DelayInAppOpen, LoadRewardedInterstitialAd and gotReward are also named as strings in Invoke
    // calls, so renaming one means changing those strings too.
    MOBTOWN_OP(d, DelayInAppOpen);
    MOBTOWN_OP(d, LoadRewardedInterstitialAd);
    MOBTOWN_OP(d, ShowRewardedInterstitialAd);
    MOBTOWN_OP(d, LoadRewardedAd);
    MOBTOWN_OP(d, ShowRewardedVideoAd);
    MOBTOWN_OP(d, Show_RewardedVideoAd_RewardedIntersitialAd);
    MOBTOWN_OP(d, gotReward);
    MOBTOWN_OP(d, ResetPrefs);
    MOBTOWN_OP(d, ShowAdMobBannerTopLeft);
    MOBTOWN_OP(d, ShowAdMobBannerTopRight);
    MOBTOWN_OP(d, ShowAdMobRectangleBannerBottomLeft);
    MOBTOWN_OP(d, ShowAdmobAdpativeBannerTop);
    MOBTOWN_OP(d, ShowAdmobAdpativeBannerTopCustomWidth);
    MOBTOWN_OP(d, ShowAdmobSmartBannerTop);
    MOBTOWN_OP(d, HideAdmobBottomLeftBanner);
    MOBTOWN_OP(d, HideAdmobTopLeftBanner);
    MOBTOWN_OP(d, HideAdmobTopRightBanner);
    MOBTOWN_OP(d, HideAdmobTopBanner);
    MOBTOWN_OP(d, HideAllAdmobBanners);
}

// ---- wake-up ----

void AdmobAdManager::Awake() {
    // With rewarded ads of either scene switched off the notice is not meant to be seen:
    // its own image stays off whenever a screen activates it (what lies inside it does not).
    const GameState& game = GameOf(engine());
    // One switch is enough: with AllAds and reward_Scene_1 on but reward_Scene_2 off, rewardsOff
    // is true and the notice loses its image in both scenes.
    const bool rewardsOff = !game.AllAds || !game.reward_Scene_1 || !game.reward_Scene_2;
    if (rewardsOff)
        if (Image* image = ComponentOf<Image>(NoNetPanel)) image->SetEnabled(false);
    if (!Live<AdmobAdManager>(engine())) Live<AdmobAdManager>(engine()) = this;
    engine().DontDestroyOnLoad(gameObject());
    InitAds();
}

// Without an ad network this returns before anything is requested, so the held ads stay null and
// the show methods find nothing to show.
void AdmobAdManager::InitAds() {
    AdNetwork* network = RunServices::ads();
    if (!network) return;
    network->Initialize([self = Self()] {
        AdmobAdManager* manager = self.get();
        if (!manager) return;
        // Logged from inside the callback given to Initialize, so this line marks the point where
        // loading begins, not the call to Initialize.
        manager->engine().log().Info("startInit");
        manager->OnInitializationComp();
    });
}

// Each load checks its own switches, so this can call all four without conditions. stopShowingAds
// holds back the interstitial, app-open and rewarded loads; the two rewarded formats also need
// their own wantToShow flag.
void AdmobAdManager::OnInitializationComp() {
    LoadInterstitialAd();
    LoadAppOpenAd();
    LoadRewardedInterstitialAd();
    LoadRewardedAd();
}

// The manager's ads and banners go with it, so none of them reports to a manager that
// is gone or stays on screen without one.
void AdmobAdManager::OnDestroy() {
    // The list holds the addresses of the members, so DestroyHeld empties the manager's own
    // pointers and not copies of them.
    for (std::shared_ptr<FullScreenAd>* held :
         {&_interstitialAd, &appOpenAd, &_rewardedInterstitialAd, &_rewardedAd})
        DestroyHeld(*held);
    for (std::shared_ptr<BannerView>* view :
         {&bannerViewTopLeft, &bannerViewTopRight, &bannerViewRectangleBottomLeft,
          &bannerViewFullAdaptiveTop, &bannerViewCustomWidthAdaptiveTop, &bannerViewSmartTop}) {
        // A slot that never got a banner is null, hence the check before Destroy; the reset works
        // on an empty slot as well.
        if (*view) (*view)->Destroy();
        view->reset();
    }
}

// ---- helpers shared by the formats ----

void AdmobAdManager::ApplyTestUnit(std::string& unit, const char* testUnit) const {
    // Runs before each load, since the request reads the field afterwards. An empty id becomes
    // testUnit even with ShowTestAds off; a filled id is kept only while ShowTestAds is off.
    if (ShowTestAds || unit.empty()) unit = testUnit;
}

// Destroy has to come first, because after the reset this pointer can no longer reach the ad.
// Calling it on an empty holder does nothing.
void AdmobAdManager::DestroyHeld(std::shared_ptr<FullScreenAd>& held) {
    if (held) held->Destroy();
    held.reset();
}

// The holder was emptied when the load began, but two overlapping loads can both deliver. If ad A
// arrives and then ad B, A is destroyed here before B takes its place, so one ad per format is
// held.
void AdmobAdManager::Hold(std::shared_ptr<FullScreenAd>& held, std::shared_ptr<FullScreenAd> ad) {
    DestroyHeld(held);
    held = std::move(ad);
}

// Returns an empty string only when both the response id and the adapter name are empty; one of
// them is enough to print the whole info.
std::string AdmobAdManager::ResponseText(const FullScreenAd& ad) {
    const ResponseInfo& info = ad.GetResponseInfo();
    if (info.responseId.empty() && info.mediationAdapterClassName.empty()) return "";
    return info.ToString();
}

// A load can count as failed with no error given, when the ad is null; the log line then ends
// after its colon.
std::string AdmobAdManager::ErrorText(const std::optional<AdError>& error) {
    return error ? error->ToString() : "";
}

// ---- interstitial ----

void AdmobAdManager::LoadInterstitialAd() {
    // The loading flag stays set after a successful load until the ad reports an event, so a
    // further call while an ad waits to be shown returns here and leaves that ad alone.
    if (stopShowingAds || isLoadingIntersitialAd) return;
    AdNetwork* network = RunServices::ads();
    if (!network) return;
    engine().log().Info("loading intersitial ad");
    // Set before the request goes out, so a second call made while the network is working starts
    // no parallel load.
    isLoadingIntersitialAd = true;
    DestroyHeld(_interstitialAd);
    ApplyTestUnit(interstitialAdID, kTestInterstitialUnit);
    network->LoadAd(
        AdFormat::Interstitial, interstitialAdID, AdRequest{},
        [self = Self()](std::shared_ptr<FullScreenAd> ad, std::optional<AdError> error) {
            AdmobAdManager* m = self.get();
            if (!m) return;
            // Success needs both an ad and no error; an ad that comes with an error is treated as
            // a failure and is not held.
            if (ad && !error) {
                m->engine().log().Info("Interstitial ad loaded with response : " +
                                       ResponseText(*ad));
                Hold(m->_interstitialAd, ad);
                m->AttachInterstitialHandlers(*ad);
            } else {
                m->engine().log().Info("interstitial ad failed to load an ad with error : " +
                                       ErrorText(error));
                // Clearing the flag lets the next request through the guard. No retry is timed
                // here; the next ShowAdmobInterstitialAd that finds no ad asks again.
                m->isLoadingIntersitialAd = false;
            }
        });
}

// The handlers capture the weak manager handle and not the ad, so an ad is not kept alive by
// callbacks stored on itself.
void AdmobAdManager::AttachInterstitialHandlers(FullScreenAd& ad) {
    // Every event of a shown interstitial ends its load and its trip to the background.
    auto settle = [self = Self()]() -> AdmobAdManager* {
        AdmobAdManager* m = self.get();
        if (m) {
            m->isLoadingIntersitialAd = false;
            m->wentToBackground = false;
        }
        return m;
    };
    ad.OnAdFullScreenContentOpened = [settle] {
        if (AdmobAdManager* m = settle()) m->engine().log().Info("Intersitial ad opened");
    };
    ad.OnAdFullScreenContentClosed = [settle] {
        // settle has to run before the reload: it clears isLoadingIntersitialAd, and with that
        // flag still set LoadInterstitialAd would return at once.
        AdmobAdManager* m = settle();
        if (!m) return;
        // The reload destroys and releases the ad that this handler is stored on. Code after it
        // should use only the local m, not the captured settle.
        m->LoadInterstitialAd();
        m->engine().log().Info("intersitial ad closed");
    };
    ad.OnAdFullScreenContentFailed = [settle](const AdError&) {
        AdmobAdManager* m = settle();
        if (!m) return;
        m->engine().log().Info("fail To load");
        // An ad that failed to open is replaced straight away, in the same way as one that was
        // closed.
        m->LoadInterstitialAd();
        m->engine().log().Info("intersitial ad fail to load");
    };
}

// Shows the held ad or, failing that, asks for one for a later call. An ad that arrives from that
// load is held and is not shown on arrival.
void AdmobAdManager::ShowAdmobInterstitialAd() {
    if (stopShowingAds) return;
    if (_interstitialAd && _interstitialAd->CanShowAd()) {
        _interstitialAd->Show();
        return;
    }
    LoadInterstitialAd();
    // With no interstitial to show, any recorded trip to the background is dropped too, so an
    // app-open check still waiting finds the flag false and shows nothing.
    wentToBackground = false;
}

// ---- app-open ----

void AdmobAdManager::LoadAppOpenAd() {
    // Unlike the interstitial there is no loading flag, so each call that passes these checks
    // starts a new request and Hold settles which result stays.
    if (stopShowingAds) return;
    AdNetwork* network = RunServices::ads();
    if (!network) return;
    DestroyHeld(appOpenAd);
    ApplyTestUnit(appOpenAdID, kTestAppOpenUnit);
    network->LoadAd(
        AdFormat::AppOpen, appOpenAdID, AdRequest{},
        [self = Self()](std::shared_ptr<FullScreenAd> ad, std::optional<AdError> error) {
            AdmobAdManager* m = self.get();
            // A failed load waits for the next return from the background.
            if (!m || !ad || error) return;
            Hold(m->appOpenAd, ad);
            // Failure to open is the one event handled for this format. The handler is set after
            // the ad is held, so the reload it starts replaces this very ad.
            ad->OnAdFullScreenContentFailed = [self](const AdError& failure) {
                AdmobAdManager* owner = self.get();
                if (!owner) return;
                owner->LoadAppOpenAd();
                owner->engine().log().Info(
                    "App open ad failed to open full screen content with error : " +
                    failure.ToString());
            };
        });
}

void AdmobAdManager::showAdmobAppOpenAd() {
    if (stopShowingAds) return;
    if (appOpenAd && appOpenAd->CanShowAd()) {
        appOpenAd->Show();
        return;
    }
    // The new ad serves a later return from the background; nothing shows it when the load
    // finishes.
    LoadAppOpenAd();
    engine().log().Info("App open ad is not ready yet.");
}

void AdmobAdManager::OnApplicationPause(bool paused) {
    // showAppOpenAd gates only this automatic route. A direct call to showAdmobAppOpenAd checks
    // stopShowingAds alone.
    if (stopShowingAds || !showAppOpenAd) return;
    if (paused) {
        // Leaving only records the trip. The flag must outlast the pause, because it is read after
        // the game has resumed.
        wentToBackground = true;
        return;
    }
    // The check waits a moment, so the closed event of a full-screen ad that sent the
    // game away can arrive first and cancel the app-open ad.
    CancelInvoke("DelayInAppOpen");
    // The cancel before this leaves one check pending. A resume at 10.00 s plans it for 10.15 s;
    // another at 10.10 s moves it to 10.25 s.
    Invoke("DelayInAppOpen", 0.15f);
}

// Reads the flag at the end of the wait and not at the resume, which is what gives an ad's closed
// event time to clear it.
void AdmobAdManager::DelayInAppOpen() {
    if (wentToBackground) showAdmobAppOpenAd();
}

}  // namespace mobtown
