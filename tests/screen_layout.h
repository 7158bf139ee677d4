#pragma once
// Where things lie on the 1920 x 1080 canvas the scenes are laid out on, for the layout
// tests of the screens: on the screen, big enough for a finger, clear of the banners.
#include <vector>

#include "app/render/ad_view.h"
#include "platform/services/ad_network.h"
#include "platform/ui/ui.h"

namespace mobtown {

// A 1280x720 screen shows the canvas at 2/3.
inline constexpr Rect kScreen{0, 0, 1920, 1080};
// 48 pixels of a 1280x720 screen, about the width of a fingertip.
inline constexpr float kFingertip = 72;

inline bool Inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

inline bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// The banners on screen now.
inline std::vector<Rect> ShownBanners(const AdNetwork& ads) {
    std::vector<Rect> shown;
    for (BannerSlot slot : kBannerSlots)
        if (ads.BannerState(slot) == BannerSlotState::Shown) shown.push_back(BannerRect(slot));
    return shown;
}

}  // namespace mobtown
