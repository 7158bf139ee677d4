/*
 * Places and paints the banners and the full-screen test ad. A banner's slot gives a size in
 * density-independent pixels and an edge, which BannerBox turns into canvas units and CanvasSpace
 * into screen pixels; the full-screen ad is laid out in fractions of the painter's size. BannerBox
 * and AdCloseBox supply the boxes the drawing uses, so a caller that tests a pointer against them
 * agrees with what is on screen.
 */
#include "app/render/ad_view.h"

#include <cmath>
#include <string>

namespace mobtown {
namespace {

// Banner sizes count in density-independent pixels; a landscape phone is about 800 of
// them wide, so the 1920-wide canvas takes 2.4 pixels for each.
constexpr float kCanvasPerDp = CanvasSpace::kWidth / 800;
// Slots of this width span the canvas: 800 * 2.4 = 1920.
constexpr float kScreenWidthDp = 800;

struct SlotShape {
    float widthDp, heightDp;
    enum { Left, Right, Centre } across;
    bool top;
    const char* name;
};

SlotShape ShapeOf(BannerSlot slot) {
    switch (slot) {
        case BannerSlot::TopLeft:
            return {320, 50, SlotShape::Left, true, "banner 320x50"};
        case BannerSlot::TopRight:
            return {320, 50, SlotShape::Right, true, "banner 320x50"};
        case BannerSlot::BottomLeft:
            return {300, 250, SlotShape::Left, false, "medium rectangle 300x250"};
        case BannerSlot::AdaptiveTop:
            return {kScreenWidthDp, 60, SlotShape::Centre, true, "adaptive banner"};
        case BannerSlot::CustomTop:
            return {500, 60, SlotShape::Centre, true, "adaptive banner 500 wide"};
        case BannerSlot::SmartTop:
            return {kScreenWidthDp, 32, SlotShape::Centre, true, "smart banner"};
    }
    // Reached by a value that matches none of the cases; it gets the TopLeft shape.
    return {320, 50, SlotShape::Left, true, "banner"};
}

// This is also the painting order: with TopLeft and AdaptiveTop both shown, the adaptive banner
// covers the other.
constexpr BannerSlot kSlots[] = {BannerSlot::TopLeft,    BannerSlot::TopRight,
                                 BannerSlot::BottomLeft, BannerSlot::AdaptiveTop,
                                 BannerSlot::CustomTop,  BannerSlot::SmartTop};

}  // namespace

Box BannerBox(BannerSlot slot, const CanvasSpace& space) {
    const SlotShape shape = ShapeOf(slot);
    // TopRight, for example, is 320 * 2.4 = 768 wide and 120 high, so x = 1920 - 768 = 1152.
    // CustomTop is 1200 wide and centred at x = 360. Canvas y counts from the bottom edge, so a
    // top slot starts at the canvas height less its own.
    const float w = shape.widthDp * kCanvasPerDp, h = shape.heightDp * kCanvasPerDp;
    const float x = shape.across == SlotShape::Left    ? 0
                    : shape.across == SlotShape::Right ? CanvasSpace::kWidth - w
                                                       : (CanvasSpace::kWidth - w) / 2;
    const float y = shape.top ? CanvasSpace::kHeight - h : 0;
    return space.ToScreen(Rect{x, y, w, h});
}

void DrawBanners(const AdNetwork& ads, Painter& p) {
    const CanvasSpace space(p.width(), p.height());
    for (BannerSlot slot : kSlots) {
        if (ads.BannerState(slot) != BannerSlotState::Shown) continue;
        const Box b = BannerBox(slot, space);
        p.FillRect(b.x, b.y, b.w, b.h, {250, 250, 245, 255});
        p.StrokeRect(b.x, b.y, b.w, b.h, 2, {30, 110, 220, 255});
        // 45% of the banner's height, at most 30 pixels: a banner 50 high gets a badge of 22.5.
        const float badge = std::min(b.h * 0.45f, 30.0f);
        p.FillRect(b.x + 3, b.y + 3, badge * 1.4f, badge, {250, 200, 40, 255});
        p.Text("Ad", b.x + 3, b.y + 3, badge * 1.4f, badge, static_cast<int>(badge * 0.7f),
               {40, 30, 0, 255}, Align::Center);
        p.Text(std::string("Test Ad · ") + ShapeOf(slot).name, b.x, b.y, b.w, b.h,
               std::max(9, static_cast<int>(std::min(b.h * 0.3f, 22.0f))), {40, 40, 50, 255},
               Align::Wrap);
    }
}

Box AdCloseBox(int width, int height) {
    // 8% of the height, but never under 24 pixels, which takes over below a height of 300. The gap
    // to the top and right edges is 0.3 of the side: at 1280x720 the side is 57.6 and the gap
    // about 17.
    const float side = std::max(24.0f, height * 0.08f);
    return {width - side * 1.3f, side * 0.3f, side, side};
}

void DrawFullScreenAd(const OpenAdView& ad, Painter& p, bool closeHovered) {
    const float w = static_cast<float>(p.width()), h = static_cast<float>(p.height());
    p.Clear({18, 20, 30, 255});
    p.FillRect(w * 0.15f, h * 0.18f, w * 0.7f, h * 0.55f, {36, 60, 110, 255});
    p.StrokeRect(w * 0.15f, h * 0.18f, w * 0.7f, h * 0.55f, 3, {90, 150, 240, 255});
    // The lower bounds keep the text from shrinking away in a small window.
    const int big = std::max(12, static_cast<int>(h * 0.07f));
    const int small = std::max(10, static_cast<int>(h * 0.035f));
    p.Text("Test Ad", 0, h * 0.24f, w, h * 0.1f, big, {255, 255, 255, 255}, Align::Center);
    p.Text(std::string(AdFormatName(ad.format)), 0, h * 0.36f, w, h * 0.08f, small * 3 / 2,
           {255, 210, 60, 255}, Align::Center);
    p.Text(ad.adUnitId, 0, h * 0.46f, w, h * 0.06f, small, {200, 210, 230, 255}, Align::Center);
    // Rounded up, so 4.2 seconds reads "5 s" and "0 s" does not appear while time is left.
    const std::string countdown =
        ad.endsByItself
            ? "Ends in " + std::to_string(static_cast<int>(std::ceil(ad.secondsLeft))) + " s"
            : "Close the ad to go back to the game";
    p.Text(countdown, 0, h * 0.58f, w, h * 0.08f, small * 3 / 2, {255, 255, 255, 255},
           Align::Center);
    p.Text("The game waits behind the ad", 0, h * 0.8f, w, h * 0.06f, small, {150, 155, 170, 255},
           Align::Center);
    // The circle is inscribed in the box, so the box's corners lie outside the drawn button.
    const Box close = AdCloseBox(p.width(), p.height());
    p.FillCircle({close.x + close.w / 2, close.y + close.h / 2}, close.w / 2,
                 closeHovered ? Color{240, 240, 240, 255} : Color{190, 190, 195, 255});
    p.Text("✕", close.x, close.y, close.w, close.h, static_cast<int>(close.h * 0.6f),
           {20, 20, 30, 255}, Align::Center);
}

}  // namespace mobtown
