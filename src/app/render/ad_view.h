#pragma once
// The ads as the player sees them: banners in their slots over the game, and an open
// full-screen ad over everything, naming its format, counting down, with its close button.
#include "app/render/canvas_space.h"
#include "app/render/painter.h"
#include "platform/services/ad_network.h"

namespace mobtown {

// Where the banner of `slot` sits on a picture of that space.
Box BannerBox(BannerSlot slot, const CanvasSpace& space);
void DrawBanners(const AdNetwork& ads, Painter& painter);

// The close button of a full-screen ad, in picture pixels.
Box AdCloseBox(int width, int height);
void DrawFullScreenAd(const OpenAdView& ad, Painter& painter, bool closeHovered);

}  // namespace mobtown
