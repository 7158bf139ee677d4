/*
 * Simulates an ad network on a clock of its own, which advances as Tick passes in the real time.
 * AdNetwork is a thin front over a shared AdNetworkCore that keeps the settings, the pending
 * timers and the one full-screen ad that may be open. A load waits out the latency on a timer and
 * then posts its result to the main-thread queue. Show opens the ad and, depending on the chosen
 * user action, arms a timer that ends it; EndOpenAd then raises its events. Ads refer to the core
 * weakly, so they may outlive it.
 */
#include "platform/services/ad_network.h"

#include <algorithm>
#include <tuple>

#include "platform/core/log.h"
#include "platform/services/ad_network_core.h"

namespace mobtown {

namespace {
constexpr std::string_view kSdkDomain = "com.google.android.gms.ads";
constexpr std::string_view kAdapterClassName = "com.google.ads.mediation.admob.AdMobAdapter";
// The run's real clock is a sum of frame steps, so a due time may be missed by rounding.
constexpr double kDueTolerance = 1e-6;

AdError SdkError(int code, std::string message) {
    return {code, std::string(kSdkDomain), std::move(message)};
}

bool IsRewarded(AdFormat format) {
    return format == AdFormat::Rewarded || format == AdFormat::RewardedInterstitial;
}

void Call(const std::function<void()>& hook) {
    std::function<void()> copy = hook;  // the hook may replace the hooks
    if (copy) copy();
}
}  // namespace

std::string AdError::ToString() const {
    return "Code: " + std::to_string(code) + ", Domain: " + domain + ", Message: " + message;
}

std::string ResponseInfo::ToString() const {
    return "{ \"Response ID\": \"" + responseId + "\", \"Mediation Adapter Class Name\": \"" +
           mediationAdapterClassName + "\" }";
}

std::optional<AdUserAction> ParseAdUserAction(std::string_view name) {
    if (name == "watch") return AdUserAction::Watch;
    if (name == "close") return AdUserAction::Close;
    if (name == "wait") return AdUserAction::Wait;
    return std::nullopt;
}

// ---- the network's clock ----

void AdNetworkCore::After(double seconds, std::function<void()> fire) {
    // Delays count from the network's clock, which stands at a timer's due time while that timer
    // fires, so chained delays do not stretch with the frame length. The running number makes
    // timers due together fire in the order they were added.
    timers.push_back({now + std::max(0.0, seconds), timersStarted++, std::move(fire)});
}

void AdNetworkCore::RunTimersUntil(double realTime) {
    for (;;) {
        // Searched afresh each round, since a fired timer may have added another that is already
        // due.
        auto next =
            std::min_element(timers.begin(), timers.end(), [](const Timer& a, const Timer& b) {
                return std::tie(a.due, a.order) < std::tie(b.due, b.order);
            });
        if (next == timers.end() || next->due > realTime + kDueTolerance) break;
        // Taken out of the list before it fires: the callback may call After, and growing the
        // vector would invalidate `next`.
        Timer timer = std::move(*next);
        timers.erase(next);
        // The tolerance can fire a timer slightly early: one due at 5.0 fires at real time
        // 4.9999995 and sets the clock to 5.0. The max after the loop then keeps 5.0 instead of
        // stepping back.
        now = std::max(now, timer.due);
        timer.fire();
    }
    now = std::max(now, realTime);
}

std::optional<AdError> AdNetworkCore::LoadError(AdFormat format,
                                                const std::string& adUnitId) const {
    if (offline) return SdkError(2, "Network error.");
    if (adUnitId.empty()) return SdkError(1, "Invalid request: the ad unit ID is empty.");
    // Test units too: a network that cannot serve leaves them empty as well.
    if (config.Fills(format)) return std::nullopt;
    return SdkError(3, "No fill.");
}

ResponseInfo AdNetworkCore::NextResponseInfo() {
    static constexpr std::string_view kIdLetters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string id;
    for (int i = 0; i < 24; ++i) id += kIdLetters[random() % kIdLetters.size()];
    return {std::move(id), std::string(kAdapterClassName)};
}

// ---- full-screen ads ----

void AdNetworkCore::Load(AdFormat format, const std::string& adUnitId, AdLoadCallback done) {
    // The outcome is settled at the request, so going offline or changing the fill during the
    // latency does not affect this load. Errors wait out the latency too.
    std::optional<AdError> error =
        format == AdFormat::Banner
            ? SdkError(1, "Invalid request: banners load through a banner view.")
            : LoadError(format, adUnitId);
    // A bare `this` is enough, because the core owns its timers and runs them itself.
    After(config.latency, [this, format, adUnitId, error, done = std::move(done)] {
        std::shared_ptr<FullScreenAd> ad;
        if (!error)
            ad.reset(new FullScreenAd(weak_from_this(), format, adUnitId, NextResponseInfo()));
        // Holds nothing of the core, so the result can be delivered even after the network is
        // gone. Either `ad` or `error` is set, not both.
        mainThread.Post([done, ad, error] {
            if (done) done(ad, error);
        });
    });
}

void AdNetworkCore::Show(FullScreenAd& ad, std::function<void(const AdReward&)> onReward) {
    std::shared_ptr<FullScreenAd> target = ad.shared_from_this();
    if (!ad.CanShowAd()) {
        Raise(target, &FullScreenAd::OnAdFullScreenContentFailed,
              SdkError(1, "The ad has already been shown."));
        return;
    }
    // Refused before `shown_` is set, so this ad can still be shown once the other has ended.
    if (open) {
        Raise(target, &FullScreenAd::OnAdFullScreenContentFailed,
              SdkError(3, "The app must be in the foreground: another full-screen ad is showing."));
        return;
    }
    ad.shown_ = true;
    ++shown[static_cast<std::size_t>(ad.format())];
    LogRunningInfo("Ad shown: " + std::string(AdFormatName(ad.format())) + " " + ad.adUnitId());
    const std::uint64_t showing = ++showsStarted;
    // Between 1000 and 49999, drawn from the same generator as the response IDs; an extra draw
    // anywhere shifts the later ones.
    const AdValue value{1000 + static_cast<std::int64_t>(random() % 49000), "USD"};
    open = OpenAd{
        target, std::move(onReward), showing, value, false, now, userAction == AdUserAction::Watch};
    // Timers are not cancelled when an ad is ended by hand. If showing 1 is closed early and
    // showing 2 opens, the timer of 1 finds a different number and leaves 2 alone.
    auto endIfStillOpen = [this, showing](Ending ending) {
        return [this, showing, ending] {
            if (open && open->showing == showing) EndOpenAd(ending);
        };
    };
    switch (userAction) {
        case AdUserAction::Watch:
            After(AdNetwork::kAdDurationSeconds, endIfStillOpen(Ending::Watched));
            break;
        case AdUserAction::Close:
            // Even with no delay the ad closes from the timer loop, not inside Show.
            After(0, endIfStillOpen(Ending::ClosedEarly));
            break;
        // No timer: the ad stays open until WatchOpenAd, CloseOpenAd or FailOpenAd ends it.
        case AdUserAction::Wait:
            break;
    }
    Call(hooks.goToBackground);
}

// No frame runs while the ad is up, so the game receives every event of the ad once it
// is back; they are raised here, when the user's choice has decided which ones happened.
void AdNetworkCore::EndOpenAd(Ending ending) {
    // An ad must be open. Moving from the optional leaves it engaged, hence the reset, which comes
    // first so that the hooks below find no ad open. `ended` keeps the ad alive meanwhile.
    OpenAd ended = std::move(*open);
    open.reset();
    const std::shared_ptr<FullScreenAd>& ad = ended.ad;
    if (ending == Ending::Failed) {
        Call(hooks.returnFromBackground);
        Raise(ad, &FullScreenAd::OnAdFullScreenContentFailed,
              SdkError(0, "The ad failed to show."));
        return;
    }
    Raise(ad, &FullScreenAd::OnAdFullScreenContentOpened);
    Raise(ad, &FullScreenAd::OnAdImpressionRecorded);
    Raise(ad, &FullScreenAd::OnAdPaid, ended.value);
    if (ended.clicked) Raise(ad, &FullScreenAd::OnAdClicked);
    if (ending == Ending::Watched && IsRewarded(ad->format()) && ended.onReward) {
        // The reward amount is fixed now, but the ad is checked when the queue runs: if it has
        // been destroyed or released by then, no reward is given.
        mainThread.Post([weak = std::weak_ptr<FullScreenAd>(ad), onReward = ended.onReward,
                         reward = config.reward] {
            std::shared_ptr<FullScreenAd> alive = weak.lock();
            if (alive && !alive->destroyed_) onReward(reward);
        });
    }
    Call(hooks.returnFromBackground);
    Raise(ad, &FullScreenAd::OnAdFullScreenContentClosed);
}

FullScreenAd::FullScreenAd(std::weak_ptr<AdNetworkCore> network, AdFormat format,
                           std::string adUnitId, ResponseInfo responseInfo)
    : network_(std::move(network)),
      format_(format),
      adUnitId_(std::move(adUnitId)),
      responseInfo_(std::move(responseInfo)) {}

bool FullScreenAd::CanShowAd() const {
    return !shown_ && !destroyed_ && !network_.expired();
}

void FullScreenAd::Show(std::function<void(const AdReward&)> onUserEarnedReward) {
    // Once the network is gone this does nothing, and no failure event is raised.
    if (std::shared_ptr<AdNetworkCore> network = network_.lock())
        network->Show(*this, std::move(onUserEarnedReward));
}

void FullScreenAd::Destroy() {
    // Only a mark: it bars later shows and a reward still queued, but an ad already open stays
    // open until it ends.
    destroyed_ = true;
}

// ---- the network ----

AdNetwork::AdNetwork(MainThreadQueue& mainThread, AdsConfig config, std::uint64_t seed)
    : core_(std::make_shared<AdNetworkCore>(mainThread, std::move(config), seed)) {}

AdNetwork::~AdNetwork() = default;

void AdNetwork::SetSeed(std::uint64_t seed) {
    core_->random.seed(seed);
}

void AdNetwork::Initialize(std::function<void()> onInitialized) {
    // Held weakly, so the callback is dropped if the network goes away before the queue runs.
    core_->mainThread.Post([weak = std::weak_ptr<AdNetworkCore>(core_), onInitialized] {
        if (!weak.expired() && onInitialized) onInitialized();
    });
}

// The simulation serves every request alike, whatever its keywords and extras.
void AdNetwork::LoadAd(AdFormat format, const std::string& adUnitId, const AdRequest& /*request*/,
                       AdLoadCallback done) {
    core_->Load(format, adUnitId, std::move(done));
}

void AdNetwork::SetAppHooks(AdAppHooks hooks) {
    core_->hooks = std::move(hooks);
}

void AdNetwork::SetFill(AdFormat format, bool fills) {
    core_->config.fill[static_cast<std::size_t>(format)] = fills;
}

void AdNetwork::SetFillAll(bool fills) {
    core_->config.fill.fill(fills);
}

void AdNetwork::SetLatency(double seconds) {
    // Negative values and NaN become 0. Loads already waiting keep their old delay.
    core_->config.latency = seconds > 0 ? seconds : 0;
}

void AdNetwork::SetUserAction(AdUserAction action) {
    // Read when an ad is shown; one already open keeps the action it started with.
    core_->userAction = action;
}

void AdNetwork::SetOffline(bool offline) {
    core_->offline = offline;
}

bool AdNetwork::WatchOpenAd() {
    if (!core_->open) return false;
    core_->EndOpenAd(AdNetworkCore::Ending::Watched);
    return true;
}

bool AdNetwork::CloseOpenAd() {
    if (!core_->open) return false;
    core_->EndOpenAd(AdNetworkCore::Ending::ClosedEarly);
    return true;
}

bool AdNetwork::FailOpenAd() {
    if (!core_->open) return false;
    core_->EndOpenAd(AdNetworkCore::Ending::Failed);
    return true;
}

bool AdNetwork::ClickOpenAd() {
    if (!core_->open) return false;
    // Only noted here: the click event is raised once when the ad ends, however many clicks there
    // were, and not at all if the ad fails.
    core_->open->clicked = true;
    return true;
}

bool AdNetwork::IsFullScreenAdOpen() const {
    return core_->open.has_value();
}

std::optional<OpenAdView> AdNetwork::OpenFullScreenAd() const {
    if (!core_->open || !core_->open->ad) return std::nullopt;
    const AdNetworkCore::OpenAd& open = *core_->open;
    // Counts down for a waiting ad as well, stopping at 0; `endsByItself` tells whether the ad
    // will end as watched at that point.
    const double left = kAdDurationSeconds - (core_->now - open.shownAt);
    return OpenAdView{open.ad->format(), open.ad->adUnitId(), std::max(0.0, left),
                      open.endsByItself};
}

int AdNetwork::ShownCount(AdFormat format) const {
    // Counts shows that started, including those that later failed.
    return core_->shown[static_cast<std::size_t>(format)];
}

BannerSlotState AdNetwork::BannerState(BannerSlot slot) const {
    return core_->StateOf(slot);
}

void AdNetwork::Tick(double realTime) {
    // Takes the total real time, not the step since the last call; without these calls no load
    // completes and no ad ends by itself.
    core_->RunTimersUntil(realTime);
}

}  // namespace mobtown
