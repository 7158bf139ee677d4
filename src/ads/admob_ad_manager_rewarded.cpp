// The ad manager's rewarded formats, the rewarded request that screens make, and the
// dispatch of the reward once an ad has paid out.
#include <algorithm>
#include <cstdint>

#include "ads/admob_ad_manager.h"
#include "ads/reward_grants.h"
#include "core/coins.h"
#include "core/game_state.h"
#include "core/saved_keys.h"
#include "platform/core/log.h"
#include "platform/core/switches.h"
#include "platform/device/prefs_store.h"
#include "platform/services/run_services.h"

namespace mobtown {

namespace {
// Sent with every rewarded-interstitial request.
constexpr const char* kRewardedInterstitialKeyword = "mobtown-gangster-city";
// The notice of a rewarded request stays up this long when no ad comes.
constexpr float kNoticeSeconds = 1.5f;
// A paid-out reward is granted this long after the ad reported it.
constexpr float kGrantDelaySeconds = 0.5f;
// The cap also keeps the shift in ShowRewardedInterstitialAd within an int, however high the
// attempt counter climbs.
constexpr int kLongestRetryExponent = 6;  // retries of a missing rewarded interstitial: <= 64 s
// A fixed grant: the amount the ad network reports is written to the log and does not change it.
constexpr int kCoinsPerReward = 100;

// The value is printed in millionths of the currency unit, without conversion: 1500000 with USD
// reads "paid 1500000 USD" and means 1.50 dollars.
std::string PaidText(const char* format, const AdValue& value) {
    return std::string(format) + " paid " + std::to_string(value.valueMicros) + " " +
           value.currencyCode + ".";
}

// Gives a line such as "Rewarded ad rewarded the user. Type: coins, amount: 10." The type and
// amount come from the ad network and play no part in choosing the grant.
std::string RewardedText(const char* format, const AdReward& reward) {
    return std::string(format) + " rewarded the user. Type: " + reward.type +
           ", amount: " + std::to_string(reward.amount) + ".";
}

}  // namespace

// ---- rewarded interstitial ----

void AdmobAdManager::LoadRewardedInterstitialAd() {
    // This switch comes before the unit id is touched, so with the format off
    // RewardeInterstitialAdID keeps its scene value.
    if (!wantToShowRewardedInterstitialAd) return;
    ApplyTestUnit(RewardeInterstitialAdID, kTestRewardedInterstitialUnit);
    if (isLoadingRewardedINtersitialAd) return;
    // An ad is kept only if it is marked loaded, still held and able to be shown. If any of these
    // fails, the code below discards it and requests another.
    if (isLoadedRewardedIntersitialAd && _rewardedInterstitialAd &&
        _rewardedInterstitialAd->CanShowAd())
        return;
    AdNetwork* network = RunServices::ads();
    if (!network) return;
    // Cleared together with the held ad, so the loaded flag does not vouch for an ad that is
    // already destroyed while the new one is on its way.
    isLoadedRewardedIntersitialAd = false;
    DestroyHeld(_rewardedInterstitialAd);
    // Set only after the network check; set earlier, a run without a network would leave the flag
    // on and block later calls.
    isLoadingRewardedINtersitialAd = true;
    engine().log().Info("Loading the rewarded interstitial ad.");
    AdRequest request;
    request.keywords.insert(kRewardedInterstitialKeyword);
    network->LoadAd(
        AdFormat::RewardedInterstitial, RewardeInterstitialAdID, request,
        [self = Self()](std::shared_ptr<FullScreenAd> ad, std::optional<AdError> error) {
            AdmobAdManager* m = self.get();
            if (!m) return;
            if (ad && !error) {
                m->engine().log().Info("Rewarded interstitial ad loaded with response : " +
                                       ResponseText(*ad));
                // The loading flag ends with the load here, while the interstitial's stays set
                // until its ad reports an event. The loaded flag takes over the job of stopping a
                // needless second request.
                m->isLoadingRewardedINtersitialAd = false;
                m->isLoadedRewardedIntersitialAd = true;
                Hold(m->_rewardedInterstitialAd, ad);
                m->AttachRewardedInterstitialHandlers(*ad);
            } else {
                m->engine().log().Error(
                    "rewarded interstitial ad failed to load an ad with error : " +
                    ErrorText(error));
                // Both flags go down so that a later call can request again. This branch times no
                // retry; ShowRewardedInterstitialAd does that when it is called without a usable
                // ad.
                m->isLoadingRewardedINtersitialAd = false;
                m->isLoadedRewardedIntersitialAd = false;
            }
        });
}

// Most of these handlers clear wentToBackground, so that coming back from this ad is not taken for
// a return of the player and answered with an app-open ad.
void AdmobAdManager::AttachRewardedInterstitialHandlers(FullScreenAd& ad) {
    Ref<AdmobAdManager> self = Self();
    ad.OnAdPaid = [self](const AdValue& value) {
        AdmobAdManager* m = self.get();
        if (!m) return;
        m->wentToBackground = false;
        m->engine().log().Info(PaidText("Rewarded interstitial ad", value));
    };
    ad.OnAdImpressionRecorded = [self] {
        AdmobAdManager* m = self.get();
        if (!m) return;
        m->wentToBackground = false;
        m->engine().log().Info("Rewarded interstitial ad recorded an impression.");
    };
    // A click leaves wentToBackground as it is; only the log line is written.
    ad.OnAdClicked = [self] {
        if (self) self.get()->engine().log().Info("Rewarded interstitial ad was clicked.");
    };
    ad.OnAdFullScreenContentOpened = [self] {
        AdmobAdManager* m = self.get();
        if (!m) return;
        m->wentToBackground = false;
        m->engine().log().Info("Rewarded interstitial ad full screen content opened.");
    };
    ad.OnAdFullScreenContentClosed = [self] {
        AdmobAdManager* m = self.get();
        if (!m) return;
        m->wentToBackground = false;
        m->engine().log().Info("Rewarded interstitial ad full screen content closed.");
        // A watched ad no longer counts as loaded, so the next LoadRewardedInterstitialAd gets
        // past its early return and replaces it.
        m->isLoadedRewardedIntersitialAd = false;
    };
    ad.OnAdFullScreenContentFailed = [self](const AdError& error) {
        AdmobAdManager* m = self.get();
        if (!m) return;
        m->wentToBackground = false;
        // The loaded flag is not touched here, so whether a later load replaces this ad rests on
        // CanShowAd.
        m->isLoadingRewardedINtersitialAd = false;
        m->engine().log().Error(
            "Rewarded interstitial ad failed to open full screen content with error : " +
            error.ToString());
    };
}

void AdmobAdManager::ShowRewardedInterstitialAd() {
    if (stopShowingAds) return;
    if (_rewardedInterstitialAd && _rewardedInterstitialAd->CanShowAd()) {
        // This callback runs when the ad reports a reward, not when it is shown. An ad that
        // reports none therefore grants nothing, and the notice is left to its own timer.
        _rewardedInterstitialAd->Show([self = Self()](const AdReward& reward) {
            AdmobAdManager* m = self.get();
            if (!m) return;
            m->engine().log().Info(RewardedText("Rewarded interstitial ad", reward));
            m->isLoadedRewardedIntersitialAd = false;
            // Takes the notice down as soon as the reward is reported, without waiting for
            // NoNetDely to finish.
            SetShown(m->NoNetPanel, false);
            m->Invoke("gotReward", kGrantDelaySeconds);
        });
        return;
    }
    wentToBackground = false;
    // Counted before the delay is worked out, so the first miss waits 1 << 1 = 2 seconds and not
    // 1.
    ++retryAttemptRewarded;
    // 2, 4, 8, 16, 32 seconds, then 64 for every later attempt.
    const int exponent = std::clamp(retryAttemptRewarded, 0, kLongestRetryExponent);
    // Repeated misses can leave several loads waiting. The loading and loaded checks at the top of
    // LoadRewardedInterstitialAd turn away those that come while a request runs or a usable ad is
    // held.
    Invoke("LoadRewardedInterstitialAd", static_cast<float>(1 << exponent));
}

// ---- rewarded ----

void AdmobAdManager::LoadRewardedAd() {
    // Needs both switches, where the rewarded interstitial load looks only at its own.
    if (stopShowingAds || !wantToShowVideoAd) return;
    ApplyTestUnit(rewardedVideoID, kTestRewardedUnit);
    AdNetwork* network = RunServices::ads();
    if (!network) return;
    // No flag marks a running load here, so a second call starts a second request; whichever ad
    // arrives last is the one Hold keeps.
    DestroyHeld(_rewardedAd);
    engine().log().Info("Loading the rewarded ad.");
    network->LoadAd(
        AdFormat::Rewarded, rewardedVideoID, AdRequest{},
        [self = Self()](std::shared_ptr<FullScreenAd> ad, std::optional<AdError> error) {
            AdmobAdManager* m = self.get();
            if (!m) return;
            if (ad && !error) {
                m->engine().log().Info("Rewarded ad loaded with response : " + ResponseText(*ad));
                Hold(m->_rewardedAd, ad);
                m->AttachRewardedHandlers(*ad);
            } else {
                m->engine().log().Error("Rewarded ad failed to load an ad with error : " +
                                        ErrorText(error));
            }
        });
}

// Only the closed and failed events change state, and both end in a reload; the other handlers
// just write to the log.
void AdmobAdManager::AttachRewardedHandlers(FullScreenAd& ad) {
    Ref<AdmobAdManager> self = Self();
    ad.OnAdPaid = [self](const AdValue& value) {
        if (self) self.get()->engine().log().Info(PaidText("Rewarded ad", value));
    };
    ad.OnAdImpressionRecorded = [self] {
        if (self) self.get()->engine().log().Info("Rewarded ad recorded an impression.");
    };
    ad.OnAdClicked = [self] {
        if (self) self.get()->engine().log().Info("Rewarded ad was clicked.");
    };
    ad.OnAdFullScreenContentOpened = [self] {
        if (self) self.get()->engine().log().Info("Rewarded ad full screen content opened.");
    };
    ad.OnAdFullScreenContentClosed = [self] {
        AdmobAdManager* m = self.get();
        if (!m) return;
        // Cleared before the app-open check that follows the resume, this stops an app-open ad
        // from appearing right after the rewarded one.
        m->wentToBackground = false;
        m->engine().log().Info("Rewarded ad full screen content closed.");
        // Comes last because LoadRewardedAd destroys and releases the ad this handler belongs to;
        // nothing captured should be used after it.
        m->LoadRewardedAd();
    };
    ad.OnAdFullScreenContentFailed = [self](const AdError& error) {
        AdmobAdManager* m = self.get();
        if (!m) return;
        m->wentToBackground = false;
        m->engine().log().Error("Rewarded ad failed to open full screen content with error : " +
                                error.ToString());
        m->LoadRewardedAd();
    };
}

void AdmobAdManager::ShowRewardedVideoAd() {
    if (stopShowingAds || !wantToShowVideoAd) return;
    if (_rewardedAd && _rewardedAd->CanShowAd()) {
        _rewardedAd->Show([self = Self()](const AdReward& reward) {
            AdmobAdManager* m = self.get();
            if (!m) return;
            SetShown(m->NoNetPanel, false);
            // The grant is delayed by half a second, and gotReward looks up the kind of reward
            // only when it runs.
            m->Invoke("gotReward", kGrantDelaySeconds);
            m->engine().log().Info(RewardedText("Rewarded ad", reward));
        });
        return;
    }
    // No ad was shown, so a recorded trip to the background is forgotten, as in the other show
    // methods for interstitials.
    wentToBackground = false;
}

// ---- the rewarded request and its reward ----

void AdmobAdManager::Show_RewardedVideoAd_RewardedIntersitialAd() {
    // Started before the ads are checked, so the notice appears whether or not one can be shown.
    // With neither format ready it is the player's only answer.
    StartRoutine("NoNetDely", NoNetDely());
    // The rewarded ad has priority; the rewarded interstitial is tried only when this one is
    // missing or cannot be shown.
    if (_rewardedAd && _rewardedAd->CanShowAd()) {
        ShowRewardedVideoAd();
        return;
    }
    if (_rewardedInterstitialAd && _rewardedInterstitialAd->CanShowAd())
        ShowRewardedInterstitialAd();
}

Routine AdmobAdManager::NoNetDely() {
    SetShown(NoNetPanel, true);
    // Suspends only this routine while the game runs on. If a reward has hidden the notice in the
    // meantime, the call after the wait merely hides it again.
    co_await Wait(kNoticeSeconds);
    SetShown(NoNetPanel, false);
}

// Grants by the kind the screen has set by now, which may differ from the one it set
// when it asked for the ad.
void AdmobAdManager::gotReward() {
    const int reward = GameOf(engine()).Reward;
    // Only the 100-coin kind is paid out in this method; the other kinds go to RewardGrants::Run,
    // and the early return keeps them from earning the coins as well.
    if (reward != reward_kind::Coins100) {
        RewardGrants::Run(engine(), reward);
        return;
    }
    AddCoins(engine(), kCoinsPerReward, "rewarded ad");
}

// Writes 0 to these four saved values and leaves the others, the coins included, as they are.
void AdmobAdManager::ResetPrefs() {
    engine().prefs().SetInt(keys::PayTax, 0);
    engine().prefs().SetInt(keys::LevelSkip, 0);
    engine().prefs().SetInt(keys::UnlockCar, 0);
    engine().prefs().SetInt(keys::SkipAnimation, 0);
}

}  // namespace mobtown
