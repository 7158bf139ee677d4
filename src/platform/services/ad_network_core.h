#pragma once
// Inside the simulated ad network: the state shared by the network, the ads it loaded
// and its banner views. Ads and banners hold it weakly, so they outlive the network
// harmlessly.
#include <array>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "platform/services/ad_network.h"

namespace mobtown {

struct AdNetworkCore : std::enable_shared_from_this<AdNetworkCore> {
    AdNetworkCore(MainThreadQueue& queue, AdsConfig config, std::uint64_t seed)
        : mainThread(queue), config(std::move(config)), random(seed) {}

    MainThreadQueue& mainThread;

    AdsConfig config;
    bool offline = false;
    AdUserAction userAction = AdUserAction::Watch;
    AdAppHooks hooks;
    std::mt19937_64 random;
    double now = 0;  // real time of the last Tick

    // Loads in flight and ads running their course, by due time then by order of start.
    struct Timer {
        double due;
        std::uint64_t order;
        std::function<void()> fire;
    };
    std::vector<Timer> timers;
    std::uint64_t timersStarted = 0;
    void After(double seconds, std::function<void()> fire);
    void RunTimersUntil(double realTime);

    // Why a load of this unit fails now; empty when it fills.
    std::optional<AdError> LoadError(AdFormat format, const std::string& adUnitId) const;
    ResponseInfo NextResponseInfo();

    // ---- full-screen ads ----
    struct OpenAd {
        std::shared_ptr<FullScreenAd> ad;
        std::function<void(const AdReward&)> onReward;
        std::uint64_t showing;  // which show this is, so a stale end timer does nothing
        AdValue value;
        bool clicked = false;
        double shownAt = 0;  // real time
        bool endsByItself = false;  // the user watches it to its end
    };
    std::optional<OpenAd> open;
    std::uint64_t showsStarted = 0;
    std::array<int, kAdFormatCount> shown{};
    void Load(AdFormat format, const std::string& adUnitId, AdLoadCallback done);
    void Show(FullScreenAd& ad, std::function<void(const AdReward&)> onReward);
    enum class Ending { Watched, ClosedEarly, Failed };
    void EndOpenAd(Ending ending);

    // ---- banners ----
    std::vector<std::weak_ptr<BannerView>> banners;
    void LoadBanner(BannerView& banner);
    void NoteBannerOnScreen(const BannerView& banner);
    BannerSlotState StateOf(BannerSlot slot) const;

    // Hands `event` of the ad or banner to the game thread. It runs there with a copy of
    // the handler, since a handler may destroy or replace its own ad, and only while
    // the target is still alive and not destroyed.
    template <class Target, class Handler, class... Args>
    void Raise(const std::shared_ptr<Target>& target, Handler Target::*event, Args... args) {
        mainThread.Post([weak = std::weak_ptr<Target>(target), event, args...] {
            std::shared_ptr<Target> alive = weak.lock();
            if (!alive || alive->destroyed_) return;
            Handler handler = (*alive).*event;
            if (handler) handler(args...);
        });
    }
};

}  // namespace mobtown
