// Banner views of the simulated ad network and the screen slots they occupy.
#include "platform/core/log.h"
#include "platform/services/ad_network.h"
#include "platform/services/ad_network_core.h"

namespace mobtown {

namespace {
// Indexed by the value of BannerSlot: ParseBannerSlot casts the index back to the enum, so the
// names must keep the order of its enumerators.
constexpr std::array<std::string_view, 6> kSlotNames = {"top-left",     "top-right",  "bottom-left",
                                                        "adaptive-top", "custom-top", "smart-top"};
}

std::optional<BannerSlot> ParseBannerSlot(std::string_view name) {
    for (std::size_t i = 0; i < kSlotNames.size(); ++i)
        if (kSlotNames[i] == name) return static_cast<BannerSlot>(i);
    return std::nullopt;
}

std::optional<BannerSlot> SlotOf(const AdSize& size, AdPosition position) {
    switch (size.kind) {
        case AdSize::Kind::Banner:
            if (position == AdPosition::TopLeft) return BannerSlot::TopLeft;
            if (position == AdPosition::TopRight) return BannerSlot::TopRight;
            break;
        case AdSize::Kind::MediumRectangle:
            if (position == AdPosition::BottomLeft) return BannerSlot::BottomLeft;
            break;
        case AdSize::Kind::AnchoredAdaptive:
            // FullWidth (-1) at the top gives AdaptiveTop; any explicit width, such as 320, gives
            // CustomTop.
            if (position == AdPosition::Top)
                return size.width == AdSize::FullWidth ? BannerSlot::AdaptiveTop
                                                       : BannerSlot::CustomTop;
            break;
        case AdSize::Kind::SmartBanner:
            if (position == AdPosition::Top) return BannerSlot::SmartTop;
            break;
    }
    return std::nullopt;
}

std::string_view BannerSlotStateName(BannerSlotState state) {
    switch (state) {
        case BannerSlotState::None:
            return "none";
        case BannerSlotState::Hidden:
            return "hidden";
        case BannerSlotState::Shown:
            return "shown";
    }
    return "none";
}

AdSize AdSize::GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(int width) {
    return {Kind::AnchoredAdaptive, width};
}

BannerView::BannerView(std::weak_ptr<AdNetworkCore> network, std::string adUnitId, AdSize size,
                       AdPosition position)
    : network_(std::move(network)),
      adUnitId_(std::move(adUnitId)),
      size_(size),
      position_(position) {}

// Without a living network the call has no effect, and neither load event follows.
void BannerView::LoadAd(const AdRequest& /*request: served alike, as for full-screen ads*/) {
    if (destroyed_) return;
    if (std::shared_ptr<AdNetworkCore> network = network_.lock()) network->LoadBanner(*this);
}

// Counts a showing only when this call brings the banner on screen. A second Show counts nothing,
// and a Show before the load has arrived only sets visible_, leaving the count to LoadBanner.
void BannerView::Show() {
    if (destroyed_) return;
    const bool wasOnScreen = OnScreen();
    visible_ = true;
    if (std::shared_ptr<AdNetworkCore> network = network_.lock();
        network && !wasOnScreen && OnScreen())
        network->NoteBannerOnScreen(*this);
}

// A load under way goes on; when it arrives it sets loaded_, but the banner stays off screen until
// Show.
void BannerView::Hide() {
    visible_ = false;
}

// Only the flag changes here. Pending loads and posted events test it and drop their work, and
// StateOf skips the banner.
void BannerView::Destroy() {
    destroyed_ = true;
}

std::shared_ptr<BannerView> AdNetwork::CreateBannerView(const std::string& adUnitId, AdSize size,
                                                        AdPosition position) {
    // The constructor is private, so std::make_shared cannot call it. The network keeps only a
    // weak pointer; the caller's pointer keeps the banner alive.
    std::shared_ptr<BannerView> banner(new BannerView(core_, adUnitId, size, position));
    std::erase_if(core_->banners, [](const std::weak_ptr<BannerView>& b) { return b.expired(); });
    core_->banners.push_back(banner);
    return banner;
}

// A banner that loads again keeps its current ad on screen until the new one arrives.
void AdNetworkCore::LoadBanner(BannerView& banner) {
    // With two quick calls the loads are numbered 1 and 2; when the first timer fires, load_ is
    // already 2, so its result is dropped.
    const std::uint64_t load = ++banner.load_;
    // The outcome is settled as the load starts, so a change of fill or of the network during the
    // latency does not alter it.
    std::optional<AdError> error = LoadError(AdFormat::Banner, banner.adUnitId_);
    After(config.latency, [this, weak = banner.weak_from_this(), load, error] {
        std::shared_ptr<BannerView> target = weak.lock();
        if (!target || target->destroyed_ || target->load_ != load) return;
        if (error) {
            // A failed reload also takes the banner's earlier ad off the screen.
            target->loaded_ = false;
            Raise(target, &BannerView::OnBannerAdLoadFailed, *error);
            return;
        }
        // Taken before loaded_ changes, so a reload of a banner already on screen is not counted
        // again.
        const bool wasOnScreen = target->OnScreen();
        target->loaded_ = true;
        if (!wasOnScreen && target->OnScreen()) NoteBannerOnScreen(*target);
        Raise(target, &BannerView::OnBannerAdLoaded);
    });
}

void AdNetworkCore::NoteBannerOnScreen(const BannerView& banner) {
    ++shown[static_cast<std::size_t>(AdFormat::Banner)];
    LogRunningInfo("Ad shown: banner " + banner.adUnitId());
}

// One banner on screen decides the slot at once. A hidden one is only remembered, since a later
// entry may be shown, and a banner that has not loaded leaves the state at None.
BannerSlotState AdNetworkCore::StateOf(BannerSlot slot) const {
    BannerSlotState state = BannerSlotState::None;
    for (const std::weak_ptr<BannerView>& weak : banners) {
        std::shared_ptr<BannerView> banner = weak.lock();
        if (!banner || banner->destroyed_ || SlotOf(banner->size_, banner->position_) != slot)
            continue;
        if (banner->OnScreen()) return BannerSlotState::Shown;
        if (banner->loaded_) state = BannerSlotState::Hidden;
    }
    return state;
}

}  // namespace mobtown
