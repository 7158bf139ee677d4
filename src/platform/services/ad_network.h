#pragma once
// The simulated mobile ad network. It offers what the game's ad manager uses of a mobile
// ads SDK: full-screen ads (interstitial, app-open, rewarded, rewarded interstitial)
// that load, show and report events, and banner views. Loads take simulated real time
// (the engine's Tick); every completion and event reaches the game thread through the
// run's MainThreadQueue. Showing a full-screen ad sends the application to the background and
// closing it brings the application back, as on a phone; what the user does with a shown
// ad is set by the runner. Seeded, so a run replays exactly.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/core/main_thread.h"
#include "platform/services/ad_network_config.h"

namespace mobtown {

struct AdNetworkCore;

struct AdRequest {
    std::set<std::string> keywords;
    std::map<std::string, std::string> extras;
};

struct AdError {
    int code = 0;
    std::string domain;
    std::string message;
    std::string ToString() const;  // "Code: 3, Domain: ..., Message: No fill."
};

// What an impression earned, in micro-units of the currency.
struct AdValue {
    std::int64_t valueMicros = 0;
    std::string currencyCode;
};

struct ResponseInfo {
    std::string responseId;
    std::string mediationAdapterClassName;
    std::string ToString() const;
};

// A loaded full-screen ad. It can be shown once. Events arrive on the game thread; a
// destroyed ad raises none.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
  public:
    AdFormat format() const { return format_; }
    const std::string& adUnitId() const { return adUnitId_; }
    const ResponseInfo& GetResponseInfo() const { return responseInfo_; }

    bool CanShowAd() const;
    // Rewarded formats call `onUserEarnedReward` when the user has watched to the end.
    void Show(std::function<void(const AdReward&)> onUserEarnedReward = nullptr);
    void Destroy();

    std::function<void(const AdValue&)> OnAdPaid;
    std::function<void()> OnAdImpressionRecorded;
    std::function<void()> OnAdClicked;
    std::function<void()> OnAdFullScreenContentOpened;
    std::function<void()> OnAdFullScreenContentClosed;
    std::function<void(const AdError&)> OnAdFullScreenContentFailed;

  private:
    friend struct AdNetworkCore;
    FullScreenAd(std::weak_ptr<AdNetworkCore> network, AdFormat format, std::string adUnitId,
                 ResponseInfo responseInfo);

    std::weak_ptr<AdNetworkCore> network_;
    AdFormat format_;
    std::string adUnitId_;
    ResponseInfo responseInfo_;
    bool shown_ = false;
    bool destroyed_ = false;
};

// Exactly one of the two is set.
using AdLoadCallback =
    std::function<void(std::shared_ptr<FullScreenAd> ad, std::optional<AdError> error)>;

struct AdSize {
    enum class Kind { Banner, MediumRectangle, SmartBanner, AnchoredAdaptive };
    static constexpr int FullWidth = -1;

    Kind kind = Kind::Banner;
    int width = 320;  // density-independent pixels, or FullWidth

    static const AdSize Banner;           // 320 x 50
    static const AdSize MediumRectangle;  // 300 x 250
    static const AdSize SmartBanner;      // full width, height by screen
    static AdSize GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(int width);
};
inline const AdSize AdSize::Banner{AdSize::Kind::Banner, 320};
inline const AdSize AdSize::MediumRectangle{AdSize::Kind::MediumRectangle, 300};
inline const AdSize AdSize::SmartBanner{AdSize::Kind::SmartBanner, AdSize::FullWidth};

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

// The places on screen where the game puts banners, as `expect banner` names them.
enum class BannerSlot { TopLeft, TopRight, BottomLeft, AdaptiveTop, CustomTop, SmartTop };
// "top-left", "top-right", "bottom-left", "adaptive-top", "custom-top", "smart-top".
std::optional<BannerSlot> ParseBannerSlot(std::string_view name);
// The slot a banner of that size and position occupies; none for other combinations.
std::optional<BannerSlot> SlotOf(const AdSize& size, AdPosition position);

enum class BannerSlotState { None, Hidden, Shown };
std::string_view BannerSlotStateName(BannerSlotState state);  // "none", "hidden", "shown"

// A banner. Once loaded it is on screen unless it has been hidden, as with the SDK.
class BannerView : public std::enable_shared_from_this<BannerView> {
  public:
    const std::string& adUnitId() const { return adUnitId_; }
    const AdSize& size() const { return size_; }
    AdPosition position() const { return position_; }

    void LoadAd(const AdRequest& request);
    void Show();
    void Hide();
    void Destroy();

    std::function<void()> OnBannerAdLoaded;
    std::function<void(const AdError&)> OnBannerAdLoadFailed;

  private:
    friend class AdNetwork;
    friend struct AdNetworkCore;
    BannerView(std::weak_ptr<AdNetworkCore> network, std::string adUnitId, AdSize size,
               AdPosition position);
    bool OnScreen() const { return loaded_ && visible_ && !destroyed_; }

    std::weak_ptr<AdNetworkCore> network_;
    std::string adUnitId_;
    AdSize size_;
    AdPosition position_;
    std::uint64_t load_ = 0;  // the latest LoadAd; older results are dropped
    bool loaded_ = false;
    bool visible_ = true;
    bool destroyed_ = false;
};

// What the user does with each full-screen ad shown: watches it to the end, closes it
// at once, or leaves it open until the runner says (WatchOpenAd, CloseOpenAd, FailOpenAd).
enum class AdUserAction { Watch, Close, Wait };
std::optional<AdUserAction> ParseAdUserAction(std::string_view name);  // "watch"...

// The application's side of a full-screen ad: going to the background when it opens and
// returning when it closes.
struct AdAppHooks {
    std::function<void()> goToBackground;
    std::function<void()> returnFromBackground;
};

// What the player sees of the full-screen ad on screen.
struct OpenAdView {
    AdFormat format;
    std::string adUnitId;
    double secondsLeft;  // of the ad's length, counted from when it opened
    bool endsByItself;   // the user watches it to the end; otherwise it waits to be closed
};

class AdNetwork : public Service {
  public:
    static constexpr double kAdDurationSeconds = 5;

    // Completions and events run where `mainThread` is drained: the game thread of its run.
    explicit AdNetwork(MainThreadQueue& mainThread, AdsConfig config = {}, std::uint64_t seed = 0);
    ~AdNetwork() override;
    AdNetwork(const AdNetwork&) = delete;
    AdNetwork& operator=(const AdNetwork&) = delete;

    // ---- what the game calls ----
    void Initialize(std::function<void()> onInitialized);
    void LoadAd(AdFormat format, const std::string& adUnitId, const AdRequest& request,
                AdLoadCallback done);
    std::shared_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size,
                                                 AdPosition position);

    // ---- what the application and the runner set and read ----
    void SetAppHooks(AdAppHooks hooks);
    // Starts the network's random draws (response ids, earnings) afresh from `seed`.
    void SetSeed(std::uint64_t seed);
    void SetFill(AdFormat format, bool fills);
    void SetFillAll(bool fills);
    void SetLatency(double seconds);
    void SetUserAction(AdUserAction action);
    // No network: every load fails with a network error.
    void SetOffline(bool offline);
    // The open full-screen ad is watched to the end, closed early, fails, or is tapped.
    // False when no full-screen ad is open.
    bool WatchOpenAd();
    bool CloseOpenAd();
    bool FailOpenAd();
    bool ClickOpenAd();
    bool IsFullScreenAdOpen() const;
    std::optional<OpenAdView> OpenFullScreenAd() const;
    // Full-screen ads of `format` put on screen since the network started (for banners:
    // the times one came on screen).
    int ShownCount(AdFormat format) const;
    BannerSlotState BannerState(BannerSlot slot) const;

    void Tick(double realTime) override;

  private:
    std::shared_ptr<AdNetworkCore> core_;
};

}  // namespace mobtown
