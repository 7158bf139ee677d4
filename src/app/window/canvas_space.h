#pragma once
// The screen the scenes are laid out on (1920 x 1080 pixels from the lower-left corner, y
// going up, as touches report them) stretched over a picture or window of any size, whose
// pixels count from the top-left corner with y going down.
#include "platform/core/math.h"
#include "platform/ui/ui.h"

namespace mobtown {

struct Box {
    float x = 0, y = 0, w = 0, h = 0;
    bool Contains(float px, float py) const {
        return px >= x && px < x + w && py >= y && py < y + h;
    }
};

class CanvasSpace {
  public:
    static constexpr float kWidth = 1920;
    static constexpr float kHeight = 1080;

    CanvasSpace(int width, int height)
        : width_(static_cast<float>(width)), height_(static_cast<float>(height)) {}

    float scaleX() const { return width_ / kWidth; }
    float scaleY() const { return height_ / kHeight; }
    // How many picture pixels one canvas pixel of text height takes.
    float textScale() const { return scaleY(); }

    Box ToScreen(const Rect& r) const {
        return {r.x * scaleX(), height_ - (r.y + r.height) * scaleY(), r.width * scaleX(),
                r.height * scaleY()};
    }
    // The canvas point under a picture pixel.
    Vec2 ToCanvas(float px, float py) const { return {px / scaleX(), (height_ - py) / scaleY()}; }

  private:
    float width_, height_;
};

}  // namespace mobtown
