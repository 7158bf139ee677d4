#pragma once
// Drawing on a picture with Cairo: antialiased shapes with alpha, rounded boxes, gradients,
// soft shadows, SVG art from the art cache and text in the game's two faces. Coordinates
// are the picture's pixels, y going down. Everything the window shows and every picture
// goes through it, so a shot and the window agree.
#include <cairo.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/render/picture.h"
#include "platform/core/math.h"

namespace mobtown {

struct Color {
    unsigned char r = 0, g = 0, b = 0, a = 255;
    Color WithAlpha(unsigned char alpha) const { return {r, g, b, alpha}; }
    Color Lighter(float share) const;
    Color Darker(float share) const;
    bool operator==(const Color&) const = default;
};

// Art multiplied by white keeps its colours.
inline constexpr Color kWhite{255, 255, 255, 255};

class FontCache;
class ArtCache;

// One text as the painter drew it: its words, its size in pixels and whether it fits its
// box (every line within the box's width, every line within its height).
struct DrawnText {
    std::string text;
    int size = 0;
    bool fits = true;
    float left = 0, top = 0, right = 0, bottom = 0;  // where its letters went, in pixels
};

// An icon as the painter drew it: its art's name and its box in pixels.
struct DrawnIcon {
    std::string name;
    float x = 0, y = 0, w = 0, h = 0;
};

// One line from the left or centred, or lines wrapped to the box's width and centred.
enum class Align { Left, Center, Wrap };
// Titles and numbers in the display face, everything else in the text face.
enum class Face { Text, Display };

class Painter {
  public:
    // `picture` must outlive the painter.
    Painter(Picture& picture, FontCache& fonts, ArtCache& art);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    FontCache& fonts() const { return fonts_; }
    ArtCache& art() const { return art_; }
    cairo_t* cairo() const { return cr_; }

    // Drawing stays inside the box (x, y, w, h) until the clip is lifted.
    void SetClip(float x, float y, float w, float h);
    void ClearClip();

    void Clear(Color color);
    void FillRect(float x, float y, float w, float h, Color color);
    void StrokeRect(float x, float y, float w, float h, float thickness, Color color);
    void FillRoundRect(float x, float y, float w, float h, float radius, Color color);
    // A rounded box shading from `top` to `bottom`.
    void FillRoundRectGradient(float x, float y, float w, float h, float radius, Color top,
                               Color bottom);
    void StrokeRoundRect(float x, float y, float w, float h, float radius, float thickness,
                         Color color);
    // A soft shadow under a rounded box, spreading `blur` pixels around it.
    void Shadow(float x, float y, float w, float h, float radius, float blur, Color color);
    // Any simple polygon (even-odd rule).
    void FillPolygon(std::span<const Vec2> points, Color color);
    void FillCircle(Vec2 centre, float radius, Color color);
    // A disc lit in its middle, fading to clear at its rim.
    void Glow(Vec2 centre, float radius, Color color);
    void Ring(Vec2 centre, float radius, float thickness, Color color);
    void Line(Vec2 from, Vec2 to, float thickness, Color color);
    // Many lines of one thickness and colour in one stroke: each added with AddLine, all
    // drawn by StrokeLines.
    void AddLine(Vec2 from, Vec2 to);
    void StrokeLines(float thickness, Color color);

    // The art `name` filling the box, turned by `turn` radians about the box's middle and
    // multiplied by `tint`; false when there is no such art. With `border`, the art is a
    // nine-slice panel: its corners keep `border` pixels, its edges and middle stretch.
    bool Art(std::string_view name, float x, float y, float w, float h, Color tint = kWhite,
             float turn = 0, float border = 0);

    // Text of `size` pixels in the box (x, y, w, h), vertically centred and cut at the
    // box's edges.
    void Text(std::string_view text, float x, float y, float w, float h, int size, Color color,
              Align align = Align::Center, Face face = Face::Text);
    // The largest size up to `size` at which the text fits `width` pixels on one line.
    int FitSize(std::string_view text, int size, float width, Face face = Face::Text);
    float TextWidth(std::string_view text, int size, Face face = Face::Text);

    // Every text drawn from now on is added to `texts` (null stops it): what a test reads
    // to know what the player was shown, and how.
    void ReportTexts(std::vector<DrawnText>* texts) { report_ = texts; }
    // Every icon ("icon_" art) drawn from now on is added to `icons` (null stops it).
    void ReportIcons(std::vector<DrawnIcon>* icons) { icons_ = icons; }

  private:
    void SetColor(Color color);
    void RoundPath(float x, float y, float w, float h, float radius);
    void UseFace(Face face, int size);
    const char* Terminated(std::string_view text);

    cairo_t* cr_;
    FontCache& fonts_;
    ArtCache& art_;
    int width_, height_;
    std::string scratch_;  // a text with its terminating zero, for Cairo
    std::vector<DrawnText>* report_ = nullptr;
    std::vector<DrawnIcon>* icons_ = nullptr;
};

// A padlock of `size` pixels across around `centre`: what a locked level or vehicle shows.
void DrawPadlock(Painter& painter, Vec2 centre, float size);

}  // namespace mobtown
