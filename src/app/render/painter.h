#pragma once
// Drawing on a 32-bit ARGB surface: filled rectangles and polygons with alpha, rings,
// thick lines and text. Coordinates are the surface's pixels, y going down. Everything
// the window shows and every picture goes through it, so a shot and the window agree.
#include <SDL2/SDL.h>

#include <span>
#include <string_view>

#include "platform/core/math.h"

namespace mobtown {

struct Color {
    Uint8 r = 0, g = 0, b = 0, a = 255;
    Color WithAlpha(Uint8 alpha) const { return {r, g, b, alpha}; }
    Color Lighter(float share) const;
    Color Darker(float share) const;
};

class FontCache;

// One line from the left or centred, or lines wrapped to the box's width and centred.
enum class Align { Left, Center, Wrap };

class Painter {
  public:
    // `surface` must be 32-bit ARGB and outlive the painter.
    Painter(SDL_Surface* surface, FontCache& fonts);

    int width() const { return surface_->w; }
    int height() const { return surface_->h; }
    SDL_Surface* surface() const { return surface_; }
    FontCache& fonts() const { return fonts_; }

    // Drawing stays inside the box (x, y, w, h) until the clip is lifted.
    void SetClip(float x, float y, float w, float h);
    void ClearClip();

    void Clear(Color color);
    void FillRect(float x, float y, float w, float h, Color color);
    void StrokeRect(float x, float y, float w, float h, float thickness, Color color);
    // Any simple polygon (even-odd rule).
    void FillPolygon(std::span<const Vec2> points, Color color);
    void FillCircle(Vec2 centre, float radius, Color color);
    void Ring(Vec2 centre, float radius, float thickness, Color color);
    void Line(Vec2 from, Vec2 to, float thickness, Color color);
    // Text in DejaVu Sans of `size` pixels in the box (x, y, w, h), vertically centred and
    // cut at the box's edges.
    void Text(std::string_view text, float x, float y, float w, float h, int size, Color color,
              Align align = Align::Center);

    // The largest size up to `size` at which the text fits `width` pixels on one line.
    int FitSize(std::string_view text, int size, float width);

  private:
    void Span(int y, float x0, float x1, Color color);

    SDL_Surface* surface_;
    FontCache& fonts_;
    int clipLeft_ = 0, clipTop_ = 0, clipRight_, clipBottom_;
};

// A padlock of `size` pixels across around `centre`: what a locked level or vehicle shows.
void DrawPadlock(Painter& painter, Vec2 centre, float size);

}  // namespace mobtown
