// The ad manager's six banner slots. Showing a slot shows its loaded banner again or
// creates and loads a new one; hiding keeps the banner loaded for the next show. New
// banners take their unit from admobBannerIds in turn, shared by all slots.
#include "ads/admob_ad_manager.h"
#include "platform/services/run_services.h"

namespace mobtown {

namespace {
constexpr int kCustomAdaptiveWidth = 500;
}

using M = AdmobAdManager;

// Each slot names its fields by pointer to member, so one ShowBanner, HideBanner and CreateBanner
// serve the six of them. The slots are static because load handlers keep a pointer to theirs.
const M::BannerSlotFields M::kTopLeft{&M::bannerViewTopLeft, &M::bannerViewTopLeftLoaded,
                                      &M::bannerViewTopLeftShowing, AdSize::Banner,
                                      AdPosition::TopLeft};
const M::BannerSlotFields M::kTopRight{&M::bannerViewTopRight, &M::bannerViewTopRightLoaded,
                                       &M::bannerViewTopRightShowing, AdSize::Banner,
                                       AdPosition::TopRight};
const M::BannerSlotFields M::kRectangleBottomLeft{
    &M::bannerViewRectangleBottomLeft, &M::bannerViewRectangleBottomLeftLoaded,
    &M::bannerViewRectangleBottomLeftShowing, AdSize::MediumRectangle, AdPosition::BottomLeft};
// This slot and the next two share AdPosition::Top, so their banners would sit in the same place;
// HideAdmobTopBanner therefore treats them as one.
const M::BannerSlotFields M::kFullAdaptiveTop{
    &M::bannerViewFullAdaptiveTop, &M::bannerViewFullAdaptiveTopLoaded,
    &M::bannerViewFullAdaptiveTopShowing,
    AdSize::GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(AdSize::FullWidth),
    AdPosition::Top};
const M::BannerSlotFields M::kCustomWidthAdaptiveTop{
    &M::bannerViewCustomWidthAdaptiveTop, &M::bannerViewCustomWidthAdaptiveTopLoaded,
    &M::bannerViewCustomWidthAdaptiveTopShowing,
    AdSize::GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(kCustomAdaptiveWidth),
    AdPosition::Top};
const M::BannerSlotFields M::kSmartTop{&M::bannerViewSmartTop, &M::bannerViewSmartTopLoaded,
                                       &M::bannerViewSmartTopShowing, AdSize::SmartBanner,
                                       AdPosition::Top};

void AdmobAdManager::ShowAdMobBannerTopLeft() {
    ShowBanner(kTopLeft);
}
void AdmobAdManager::ShowAdMobBannerTopRight() {
    ShowBanner(kTopRight);
}
void AdmobAdManager::ShowAdMobRectangleBannerBottomLeft() {
    ShowBanner(kRectangleBottomLeft);
}
void AdmobAdManager::ShowAdmobAdpativeBannerTop() {
    ShowBanner(kFullAdaptiveTop);
}
void AdmobAdManager::ShowAdmobAdpativeBannerTopCustomWidth() {
    ShowBanner(kCustomWidthAdaptiveTop);
}
void AdmobAdManager::ShowAdmobSmartBannerTop() {
    ShowBanner(kSmartTop);
}

void AdmobAdManager::HideAdmobBottomLeftBanner() {
    HideBanner(kRectangleBottomLeft);
}
void AdmobAdManager::HideAdmobTopLeftBanner() {
    HideBanner(kTopLeft);
}
void AdmobAdManager::HideAdmobTopRightBanner() {
    HideBanner(kTopRight);
}

void AdmobAdManager::HideAdmobTopBanner() {
    HideBanner(kFullAdaptiveTop);
    HideBanner(kCustomWidthAdaptiveTop);
    HideBanner(kSmartTop);
}

// The four calls cover the six slots, since the first hides three. A new slot must be reached from
// here too.
void AdmobAdManager::HideAllAdmobBanners() {
    HideAdmobTopBanner();
    HideAdmobBottomLeftBanner();
    HideAdmobTopLeftBanner();
    HideAdmobTopRightBanner();
}

void AdmobAdManager::ShowBanner(const BannerSlotFields& slot) {
    if (stopShowingAds) return;
    if (this->*slot.loaded) {
        if (const std::shared_ptr<BannerView>& view = this->*slot.view) {
            view->Show();
            this->*slot.showing = true;
        }
        return;
    }
    // Not loaded yet, or its load failed: a new banner replaces whatever the slot holds.
    this->*slot.view = CreateBanner(this->*slot.view, slot);
}

void AdmobAdManager::HideBanner(const BannerSlotFields& slot) {
    if (const std::shared_ptr<BannerView>& view = this->*slot.view; view && !stopShowingAds)
        view->Hide();
    this->*slot.showing = false;
}

// Returns null when there is no ad network, which leaves the slot empty and lets the next show try
// again.
std::shared_ptr<BannerView> AdmobAdManager::CreateBanner(std::shared_ptr<BannerView> previous,
                                                         const BannerSlotFields& slot) {
    // The old banner goes first, so two never sit in one slot and its late events can't change the
    // flags of the new one.
    if (previous) previous->Destroy();
    AdNetwork* network = RunServices::ads();
    if (!network) return nullptr;
    const std::string unit = NextBannerUnit();
    std::shared_ptr<BannerView> banner = network->CreateBannerView(unit, slot.size, slot.position);
    // A destroyed banner raises no events, so the slot still holds this one when they come.
    auto setFlags = [self = Self(), at = &slot](bool on) {
        // Reaches the fields through the handle and the slot's member pointers, so a load that
        // ends after the manager is gone changes nothing.
        self.With([at, on](AdmobAdManager& m) {
            m.*(at->loaded) = on;
            m.*(at->showing) = on;
        });
    };
    // A finished load counts as showing with no call to Show. A failed one lowers both flags, so
    // the next ShowBanner builds a new banner and takes a unit again.
    banner->OnBannerAdLoaded = [setFlags] { setFlags(true); };
    banner->OnBannerAdLoadFailed = [setFlags](const AdError&) { setFlags(false); };
    // Comes after both handlers are set, so an early result isn't missed.
    banner->LoadAd(AdRequest{});
    return banner;
}

std::string AdmobAdManager::NextBannerUnit() {
    // Test ads don't move bannerInc, so the turn is unchanged when they are switched off.
    if (ShowTestAds) return kTestBannerUnit;
    std::string unit = kTestBannerUnit;
    const int count = admobBannerIds.Count();
    // With ids A, an empty one and C, four calls give A, the test unit, C and A again: the empty
    // entry still uses up its turn.
    if (bannerInc < count && !admobBannerIds[bannerInc].empty()) unit = admobBannerIds[bannerInc];
    ++bannerInc;
    // An empty list also ends here: the index goes from 0 to 1 and straight back to 0.
    if (bannerInc >= count) bannerInc = 0;
    return unit;
}

}  // namespace mobtown
