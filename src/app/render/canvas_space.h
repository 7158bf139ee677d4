#pragma once
// A canvas's own screen (the size its widgets are laid out on, in pixels from the
// lower-left corner with y going up, as touches report them) stretched over a picture or
// window of any size, whose pixels count from the top-left corner with y going down.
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
    // The screen of a canvas that names none.
    static constexpr float kWidth = 1920;
    static constexpr float kHeight = 1080;

    CanvasSpace(int width, int height, float canvasWidth = kWidth, float canvasHeight = kHeight)
        : width_(static_cast<float>(width)),
          height_(static_cast<float>(height)),
          scaleX_(width_ / canvasWidth),
          scaleY_(height_ / canvasHeight) {}
    // The space of the outermost canvas above `object` (the default one when there is none).
    static CanvasSpace Of(const GameObject& object, int width, int height);

    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }

    Box ToScreen(const Rect& r) const {
        return {r.x * scaleX_, height_ - (r.y + r.height) * scaleY_, r.width * scaleX_,
                r.height * scaleY_};
    }
    // The canvas point under a picture pixel.
    Vec2 ToCanvas(float px, float py) const { return {px / scaleX_, (height_ - py) / scaleY_}; }

  private:
    float width_, height_, scaleX_, scaleY_;
};

}  // namespace mobtown
