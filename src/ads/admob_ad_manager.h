#pragma once
// The game's single ad manager: loads one ad of each full-screen format, shows them on
// request, shows an app-open ad when the player comes back from the background, turns a
// watched rewarded ad into the reward its screen asked for, and owns the six banner
// slots. Created in the boot flow; survives every scene load.
#include <memory>
#include <optional>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/list.h"
#include "platform/core/object.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/services/ad_network.h"

namespace mobtown {

class AdmobAdManager : public Script {
    MOBTOWN_COMPONENT(AdmobAdManager, Script)
  public:
    // ---- of the run ----
    // The first manager that wakes is the run's `Live<AdmobAdManager>` (described as
    // `instance`).
    // The pending RewardKind (reward_grants.h) is the run's `Reward` (core/game_state.h).

    // ---- configuration (scene data) ----
    bool ShowTestAds = false;
    bool stopShowingAds = false;
    std::string interstitialAdID;
    std::string RewardeInterstitialAdID;
    bool wantToShowRewardedInterstitialAd = false;
    std::string rewardedVideoID;
    bool wantToShowVideoAd = false;
    std::string appOpenAdID;
    bool showAppOpenAd = false;
    List<std::string> admobBannerIds;
    ObjRef NoNetPanel;  // the notice shown while a rewarded request is pending

    // ---- held full-screen ads ----
    std::shared_ptr<FullScreenAd> _interstitialAd;
    std::shared_ptr<FullScreenAd> appOpenAd;
    std::shared_ptr<FullScreenAd> _rewardedInterstitialAd;
    std::shared_ptr<FullScreenAd> _rewardedAd;

    // ---- run-time state ----
    bool isLoadingIntersitialAd = false;
    bool wentToBackground = false;
    bool isLoadingRewardedINtersitialAd = false;
    bool isLoadedRewardedIntersitialAd = false;
    int retryAttemptRewarded = 0;

    // ---- banner slots ----
    std::shared_ptr<BannerView> bannerViewTopLeft;
    std::shared_ptr<BannerView> bannerViewTopRight;
    std::shared_ptr<BannerView> bannerViewRectangleBottomLeft;
    std::shared_ptr<BannerView> bannerViewFullAdaptiveTop;
    std::shared_ptr<BannerView> bannerViewCustomWidthAdaptiveTop;
    std::shared_ptr<BannerView> bannerViewSmartTop;
    bool bannerViewTopLeftLoaded = false;
    bool bannerViewTopRightLoaded = false;
    bool bannerViewRectangleBottomLeftLoaded = false;
    bool bannerViewFullAdaptiveTopLoaded = false;
    bool bannerViewCustomWidthAdaptiveTopLoaded = false;
    bool bannerViewSmartTopLoaded = false;
    bool bannerViewTopLeftShowing = false;
    bool bannerViewTopRightShowing = false;
    bool bannerViewRectangleBottomLeftShowing = false;
    bool bannerViewFullAdaptiveTopShowing = false;
    bool bannerViewCustomWidthAdaptiveTopShowing = false;
    bool bannerViewSmartTopShowing = false;
    int bannerInc = 0;  // index of the next unit in admobBannerIds

    // ---- lifecycle ----
    void Awake() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

    // ---- start-up ----
    void InitAds();
    void OnInitializationComp();

    // ---- interstitial ----
    void LoadInterstitialAd();
    void ShowAdmobInterstitialAd();

    // ---- app-open ----
    void LoadAppOpenAd();
    void showAdmobAppOpenAd();
    void DelayInAppOpen();

    // ---- rewarded interstitial ----
    void LoadRewardedInterstitialAd();
    void ShowRewardedInterstitialAd();

    // ---- rewarded ----
    void LoadRewardedAd();
    void ShowRewardedVideoAd();

    // ---- rewarded request and reward dispatch ----
    void Show_RewardedVideoAd_RewardedIntersitialAd();
    Routine NoNetDely();
    void gotReward();

    void ResetPrefs();

    // ---- banners ----
    void ShowAdMobBannerTopLeft();
    void ShowAdMobBannerTopRight();
    void ShowAdMobRectangleBannerBottomLeft();
    void ShowAdmobAdpativeBannerTop();
    void ShowAdmobAdpativeBannerTopCustomWidth();
    void ShowAdmobSmartBannerTop();
    void HideAdmobBottomLeftBanner();
    void HideAdmobTopLeftBanner();
    void HideAdmobTopRightBanner();
    void HideAdmobTopBanner();
    void HideAllAdmobBanners();

    // The ad network's published test units.
    static constexpr const char* kTestInterstitialUnit = "ca-app-pub-3940256099942544/1033173712";
    static constexpr const char* kTestAppOpenUnit = "ca-app-pub-3940256099942544/9257395921";
    static constexpr const char* kTestRewardedInterstitialUnit =
        "ca-app-pub-3940256099942544/5354046379";
    static constexpr const char* kTestRewardedUnit = "ca-app-pub-3940256099942544/5224354917";
    static constexpr const char* kTestBannerUnit = "ca-app-pub-3940256099942544/6300978111";

  private:
    // One banner slot: the manager's fields for it and where its banner sits.
    struct BannerSlotFields {
        std::shared_ptr<BannerView> AdmobAdManager::*view;
        bool AdmobAdManager::*loaded;
        bool AdmobAdManager::*showing;
        AdSize size;
        AdPosition position;
    };
    static const BannerSlotFields kTopLeft, kTopRight, kRectangleBottomLeft, kFullAdaptiveTop,
        kCustomWidthAdaptiveTop, kSmartTop;

    void ShowBanner(const BannerSlotFields& slot);
    void HideBanner(const BannerSlotFields& slot);
    std::shared_ptr<BannerView> CreateBanner(std::shared_ptr<BannerView> previous,
                                             const BannerSlotFields& slot);
    std::string NextBannerUnit();

    // The unit of a format: its test unit when `unit` is empty or test ads are on. The
    // replacement is written into the field, so it stays for the rest of the run.
    void ApplyTestUnit(std::string& unit, const char* testUnit) const;
    // Destroys the held ad of a format, if any, and lets go of it.
    static void DestroyHeld(std::shared_ptr<FullScreenAd>& held);
    // Holds a freshly loaded ad; one that an earlier load left there is destroyed.
    static void Hold(std::shared_ptr<FullScreenAd>& held, std::shared_ptr<FullScreenAd> ad);
    static std::string ResponseText(const FullScreenAd& ad);
    static std::string ErrorText(const std::optional<AdError>& error);

    // The held ads' handlers reach the manager through this weak handle, so an event
    // that arrives after the manager is gone does nothing.
    Ref<AdmobAdManager> Self() { return Ref<AdmobAdManager>(this); }
    void AttachInterstitialHandlers(FullScreenAd& ad);
    void AttachRewardedInterstitialHandlers(FullScreenAd& ad);
    void AttachRewardedHandlers(FullScreenAd& ad);
};

}  // namespace mobtown
