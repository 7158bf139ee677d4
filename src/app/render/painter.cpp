/*
 * Draws shapes, art and text on a picture through one Cairo context, which all the methods share.
 * A shape method builds a path, sets its own source and then fills or strokes, which also empties
 * the path for the next one. Art asks the art cache for a picture of the right size and tint, or
 * has very large art rendered straight onto the context. Text picks a face, splits the words into
 * lines, reports them if asked and shows them. Clip, font and an unfinished path stay on the
 * context between calls, so the order of calls matters where these are involved.
 */
#include "app/render/painter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/render/art_cache.h"
#include "app/render/font_cache.h"

namespace mobtown {
namespace {

// Moves `a` towards `b` by `share`, which must lie in 0 to 1 for the result to fit a byte: 100
// towards 255 by 0.2 gives 131.
unsigned char Mix(unsigned char a, unsigned char b, float share) {
    return static_cast<unsigned char>(std::lround(a + (b - a) * share));
}

double Unit(unsigned char v) {
    return v / 255.0;
}

// Red ends up in the highest byte: (255, 128, 0, 255) becomes 0xFF8000FF. Each channel is widened
// before the shift because a byte promoted to int could overflow into the sign bit at 24 places.
std::uint32_t Packed(Color c) {
    return (std::uint32_t(c.r) << 24) | (std::uint32_t(c.g) << 16) | (std::uint32_t(c.b) << 8) |
           c.a;
}

// How many lines a wrapped text may take.
constexpr int kMaxLines = 8;

// Pixels of the largest art kept as a picture in the art cache.
constexpr double kLargestKeptArt = 512.0 * 512.0;

}  // namespace

Color Color::Lighter(float share) const {
    return {Mix(r, 255, share), Mix(g, 255, share), Mix(b, 255, share), a};
}

Color Color::Darker(float share) const {
    return {Mix(r, 0, share), Mix(g, 0, share), Mix(b, 0, share), a};
}

Painter::Painter(Picture& picture, FontCache& fonts, ArtCache& art)
    : cr_(cairo_create(picture.surface())),
      fonts_(fonts),
      art_(art),
      width_(picture.width()),
      height_(picture.height()) {
    scratch_.reserve(256);
}

Painter::~Painter() {
    cairo_destroy(cr_);
}

void Painter::SetColor(Color c) {
    cairo_set_source_rgba(cr_, Unit(c.r), Unit(c.g), Unit(c.b), Unit(c.a));
}

void Painter::SetClip(float x, float y, float w, float h) {
    // Cairo intersects a new clip with the current one, so without the reset a second SetClip
    // could only shrink the first.
    cairo_reset_clip(cr_);
    cairo_rectangle(cr_, x, y, std::max(0.0f, w), std::max(0.0f, h));
    cairo_clip(cr_);
}

void Painter::ClearClip() {
    cairo_reset_clip(cr_);
}

void Painter::Clear(Color color) {
    cairo_save(cr_);
    // The source operator replaces the pixels instead of blending over them; the restore brings
    // the usual operator back for later drawing. The paint still respects the current clip.
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    SetColor(color.WithAlpha(255));
    cairo_paint(cr_);
    cairo_restore(cr_);
}

void Painter::FillRect(float x, float y, float w, float h, Color color) {
    if (w <= 0 || h <= 0 || color.a == 0) return;
    cairo_rectangle(cr_, x, y, w, h);
    SetColor(color);
    cairo_fill(cr_);
}

void Painter::StrokeRect(float x, float y, float w, float h, float t, Color color) {
    if (w <= 0 || h <= 0 || t <= 0) return;
    // Cairo centres a stroke on its path, so the path is inset by half the thickness to keep the
    // line inside the box: at x = 10 with t = 4 the path runs at 12 and the line covers 10 to 14.
    cairo_rectangle(cr_, x + t / 2, y + t / 2, std::max(0.0f, w - t), std::max(0.0f, h - t));
    cairo_set_line_width(cr_, t);
    SetColor(color);
    cairo_stroke(cr_);
}

// Leaves a closed path on the context for the caller to fill or stroke. Callers check the size
// first, as a negative side would give the clamp an upper limit below its lower one. The arcs run
// clockwise from the top right corner, and Cairo joins each to the next with a straight edge.
void Painter::RoundPath(float x, float y, float w, float h, float r) {
    // Half the shorter side is the most that fits: a 100 by 20 box with r = 50 gets 10 and becomes
    // a pill.
    r = std::clamp(r, 0.0f, std::min(w, h) / 2);
    constexpr double kQuarter = std::numbers::pi / 2;
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, x + w - r, y + r, r, -kQuarter, 0);
    cairo_arc(cr_, x + w - r, y + h - r, r, 0, kQuarter);
    cairo_arc(cr_, x + r, y + h - r, r, kQuarter, 2 * kQuarter);
    cairo_arc(cr_, x + r, y + r, r, 2 * kQuarter, 3 * kQuarter);
    cairo_close_path(cr_);
}

void Painter::FillRoundRect(float x, float y, float w, float h, float radius, Color color) {
    if (w <= 0 || h <= 0 || color.a == 0) return;
    RoundPath(x, y, w, h, radius);
    SetColor(color);
    cairo_fill(cr_);
}

void Painter::FillRoundRectGradient(float x, float y, float w, float h, float radius, Color top,
                                    Color bottom) {
    if (w <= 0 || h <= 0) return;
    RoundPath(x, y, w, h, radius);
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgba(shade, 0, Unit(top.r), Unit(top.g), Unit(top.b), Unit(top.a));
    cairo_pattern_add_color_stop_rgba(shade, 1, Unit(bottom.r), Unit(bottom.g), Unit(bottom.b),
                                      Unit(bottom.a));
    cairo_set_source(cr_, shade);
    cairo_fill(cr_);
    // The context holds its own reference to the pattern, so only ours is dropped here.
    cairo_pattern_destroy(shade);
}

void Painter::StrokeRoundRect(float x, float y, float w, float h, float radius, float t,
                              Color color) {
    if (w <= t || h <= t || t <= 0) return;
    // The path lies half a thickness inside the box, and its radius shrinks by as much so that the
    // outer edge keeps the radius asked for.
    RoundPath(x + t / 2, y + t / 2, w - t, h - t, std::max(0.0f, radius - t / 2));
    cairo_set_line_width(cr_, t);
    SetColor(color);
    cairo_stroke(cr_);
}

void Painter::Shadow(float x, float y, float w, float h, float radius, float blur, Color color) {
    // Rings of falling alpha around the box read as a soft edge at a fraction of a blur's
    // cost.
    constexpr int kSteps = 4;
    // Each ring is a full box, so the layers pile up inwards: with blur 8 they reach out 8, 6, 4
    // and 2 pixels, and the area under the box itself gets all four. With alpha 100 each layer has
    // 20, which blend to about 71 in the middle.
    for (int i = kSteps; i >= 1; --i) {
        const float grow = blur * static_cast<float>(i) / kSteps;
        FillRoundRect(x - grow, y - grow, w + 2 * grow, h + 2 * grow, radius + grow,
                      color.WithAlpha(static_cast<unsigned char>(color.a / (kSteps + 1))));
    }
}

void Painter::FillPolygon(std::span<const Vec2> points, Color color) {
    if (points.size() < 3 || color.a == 0) return;
    cairo_move_to(cr_, points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr_, points[i].x, points[i].y);
    cairo_close_path(cr_);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    SetColor(color);
    cairo_fill(cr_);
    // The fill rule stays on the context, so it is set back to Cairo's default for the other
    // fills.
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
}

void Painter::FillCircle(Vec2 c, float radius, Color color) {
    if (radius <= 0 || color.a == 0) return;
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, c.x, c.y, radius, 0, 2 * std::numbers::pi);
    SetColor(color);
    cairo_fill(cr_);
}

void Painter::Glow(Vec2 c, float radius, Color color) {
    if (radius <= 0 || color.a == 0) return;
    cairo_pattern_t* glow = cairo_pattern_create_radial(c.x, c.y, 0, c.x, c.y, radius);
    cairo_pattern_add_color_stop_rgba(glow, 0, Unit(color.r), Unit(color.g), Unit(color.b),
                                      Unit(color.a));
    // The rim has the same colour at zero alpha, so only the opacity changes along the radius.
    cairo_pattern_add_color_stop_rgba(glow, 1, Unit(color.r), Unit(color.g), Unit(color.b), 0);
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, c.x, c.y, radius, 0, 2 * std::numbers::pi);
    cairo_set_source(cr_, glow);
    cairo_fill(cr_);
    cairo_pattern_destroy(glow);
}

void Painter::Ring(Vec2 c, float radius, float thickness, Color color) {
    if (radius <= 0 || thickness <= 0) return;
    // A ring thicker than its radius becomes a full disc. Otherwise the outer edge stays at
    // `radius`: with radius 20 and thickness 6 the path runs at 17 and the stroke covers 14 to 20.
    thickness = std::min(thickness, radius);
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, c.x, c.y, radius - thickness / 2, 0, 2 * std::numbers::pi);
    cairo_set_line_width(cr_, thickness);
    SetColor(color);
    cairo_stroke(cr_);
}

void Painter::Line(Vec2 a, Vec2 b, float thickness, Color color) {
    if (thickness <= 0 || color.a == 0) return;
    cairo_move_to(cr_, a.x, a.y);
    cairo_line_to(cr_, b.x, b.y);
    cairo_set_line_width(cr_, thickness);
    SetColor(color);
    cairo_stroke(cr_);
}

// Only adds to the context's current path. Another shape drawn before StrokeLines would take these
// lines into its own fill or stroke.
void Painter::AddLine(Vec2 a, Vec2 b) {
    cairo_move_to(cr_, a.x, a.y);
    cairo_line_to(cr_, b.x, b.y);
}

void Painter::StrokeLines(float thickness, Color color) {
    if (thickness <= 0 || color.a == 0) {
        // Drops the lines gathered so far; left in place, they would be drawn with the next shape.
        cairo_new_path(cr_);
        return;
    }
    cairo_set_line_width(cr_, thickness);
    SetColor(color);
    cairo_stroke(cr_);
}

bool Painter::Art(std::string_view name, float x, float y, float w, float h, Color tint, float turn,
                  float border) {
    // A box under a pixel has nothing to show, which does not count as missing art.
    if (w < 1 || h < 1) return true;
    if (icons_ && name.starts_with("icon_")) icons_->push_back({std::string(name), x, y, w, h});
    const std::uint32_t packed = Packed(tint);
    // A box no larger than three borders both ways needs no stretching and is drawn whole further
    // down.
    if (border > 0 && (w > 3 * border || h > 3 * border)) {
        // Nine slices from one square drawing whose outer thirds are the corners and edges.
        const int side = std::max(3, static_cast<int>(std::lround(border * 3)));
        cairo_surface_t* art = art_.Surface(name, side, side, packed);
        if (!art) return false;
        const double third = side / 3.0;
        // Corners keep the border's size while the middle takes the rest: a box 100 wide with
        // border 10 has columns of 10, 80 and 10.
        const double xs[4] = {x, x + border, x + w - border, x + w};
        const double ys[4] = {y, y + border, y + h - border, y + h};
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                const double cw = xs[col + 1] - xs[col], ch = ys[row + 1] - ys[row];
                // A side shorter than two borders leaves no middle slice.
                if (cw <= 0 || ch <= 0) continue;
                cairo_save(cr_);
                cairo_rectangle(cr_, xs[col], ys[row], cw, ch);
                cairo_clip(cr_);
                cairo_translate(cr_, xs[col], ys[row]);
                cairo_scale(cr_, cw / third, ch / third);
                // Shifts the drawing so that this cell's third starts at the cell's corner; the
                // clip hides the other eight.
                cairo_set_source_surface(cr_, art, -col * third, -row * third);
                // Without padding, scaling would blend the drawing's outermost pixels with the
                // clear area beyond it and soften the panel's rim.
                cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
                cairo_paint(cr_);
                cairo_restore(cr_);
            }
        return true;
    }
    const int pw = static_cast<int>(std::lround(w)), ph = static_cast<int>(std::lround(h));
    // Only untinted art goes this way, as Render takes no tint. The product is formed as a double
    // so that huge boxes cannot overflow an int; 600 by 600 is over the limit, 500 by 500 is not.
    if (static_cast<double>(pw) * ph > kLargestKeptArt && tint == kWhite) {
        // A roof or a yard larger than a good share of the screen is drawn from its
        // vector art where it shows: a picture of all of it would take long to make at
        // every scale the camera passes through, and much memory.
        cairo_save(cr_);
        cairo_translate(cr_, x + w / 2, y + h / 2);
        cairo_rotate(cr_, turn);
        const bool drawn = art_.Render(name, cr_, -w / 2, -h / 2, w, h);
        cairo_restore(cr_);
        return drawn;
    }
    cairo_surface_t* art = art_.Surface(name, pw, ph, packed);
    if (!art) return false;
    cairo_save(cr_);
    if (turn != 0) {
        // The origin moves to the box's middle before the turn and back afterwards, so the art
        // turns about its middle. The scale then makes up for rounding the picture to whole
        // pixels: a width of 10.4 uses a picture of 10, stretched by 1.04.
        cairo_translate(cr_, x + w / 2, y + h / 2);
        cairo_rotate(cr_, turn);
        cairo_translate(cr_, -w / 2, -h / 2);
        cairo_scale(cr_, w / pw, h / ph);
    } else {
        // Upright art goes down at its own size on whole pixels, its middle kept: copied
        // as it was drawn, not resampled, so it stays sharp and costs little.
        cairo_translate(cr_, std::round(x + (w - pw) / 2), std::round(y + (h - ph) / 2));
    }
    cairo_set_source_surface(cr_, art, 0, 0);
    cairo_paint(cr_);
    cairo_restore(cr_);
    return true;
}

void Painter::UseFace(Face face, int size) {
    cairo_set_font_face(cr_, face == Face::Display ? fonts_.display() : fonts_.text());
    cairo_set_font_size(cr_, size);
}

// A string_view need not end in a zero, and a wrapped line is a slice of a longer text. The
// pointer holds only until the next call, which overwrites the same buffer.
const char* Painter::Terminated(std::string_view text) {
    scratch_.assign(text);
    return scratch_.c_str();
}

float Painter::TextWidth(std::string_view text, int size, Face face) {
    if (text.empty() || size < 4) return 0;
    UseFace(face, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr_, Terminated(text), &extents);
    // The advance, unlike the ink width, counts the spacing around the letters and any spaces at
    // the ends.
    return static_cast<float>(extents.x_advance);
}

int Painter::FitSize(std::string_view text, int size, float width, Face face) {
    // Width grows nearly in step with size, so one measurement is enough: 160 pixels at size 40
    // for a width of 100 gives size 25.
    const float measured = TextWidth(text, size, face);
    if (measured <= width || measured == 0) return size;
    return std::max(8, static_cast<int>(size * width / measured));
}

void Painter::Text(std::string_view text, float x, float y, float w, float h, int size, Color color,
                   Align align, Face face) {
    if (text.empty() || size < 4 || w <= 0 || h <= 0) return;
    UseFace(face, size);
    cairo_font_extents_t font;
    cairo_font_extents(cr_, &font);
    // The lines of the text: the whole of it, or words laid out to the box's width.
    std::string_view lines[kMaxLines];
    int count = 0;
    if (align != Align::Wrap) {
        lines[count++] = text;
    } else {
        size_t start = 0;
        while (start < text.size() && count < kMaxLines) {
            size_t end = start, fits = start;
            while (end <= text.size()) {
                const size_t next = text.find(' ', end);
                const size_t wordEnd = next == std::string_view::npos ? text.size() : next;
                // Words are added while the line still fits. The first is taken whatever its
                // width, so each line makes progress and a single long word is cut by the clip
                // rather than looping forever.
                if (fits > start && TextWidth(text.substr(start, wordEnd - start), size, face) > w)
                    break;
                fits = wordEnd;
                end = wordEnd + 1;
            }
            lines[count++] = text.substr(start, fits - start);
            // Skips the space at the break, which belongs to neither line.
            start = fits + 1;
        }
    }
    const double lineHeight = font.height;
    const double total = lineHeight * count;
    if (report_) {
        // Half a pixel of slack: a text that ends on the box's edge fits.
        bool fits = total <= h + 0.5;
        size_t placed = 0;
        // Starts inside out, so the first line sets both edges.
        float left = x + w, right = x;
        for (int i = 0; i < count; ++i) {
            const float width = TextWidth(lines[i], size, face);
            fits = fits && width <= w + 0.5f;
            // Counts the space dropped at each break, so a fully placed text adds up to its own
            // length: "one two" and "three" give 7 + 5 + 1 = 13.
            placed += lines[i].size() + (i > 0 ? 1 : 0);
            const float from = align == Align::Left ? x : x + (w - width) / 2;
            left = std::min(left, from);
            right = std::max(right, from + width);
        }
        // Words left over past the last line the box can take do not fit either.
        const float top = y + static_cast<float>(h - total) / 2;
        report_->push_back({std::string(text), size, fits && placed >= text.size(), left, top,
                            right, top + static_cast<float>(total)});
        UseFace(face, size);
    }
    // Centres the block of lines, then goes down to the first baseline, sharing the font's extra
    // line gap equally above and below. With h = 40, line height 20, ascent 14 and descent 4 it is
    // y + 10 + 14 + 1.
    double baseline =
        y + (h - total) / 2 + font.ascent + (lineHeight - font.ascent - font.descent) / 2;
    cairo_save(cr_);
    // This clip narrows whatever clip the caller has set, and the restore brings that one back.
    cairo_rectangle(cr_, x, y, w, h);
    cairo_clip(cr_);
    SetColor(color);
    for (int i = 0; i < count; ++i, baseline += lineHeight) {
        const char* line = Terminated(lines[i]);
        double left = x;
        if (align != Align::Left) {
            cairo_text_extents_t extents;
            cairo_text_extents(cr_, line, &extents);
            left = x + (w - extents.x_advance) / 2;
        }
        cairo_move_to(cr_, left, baseline);
        cairo_show_text(cr_, line);
    }
    cairo_restore(cr_);
}

// Art takes the top left corner, hence the half size taken off. The name starts with "icon_", so
// the padlock is also reported to ReportIcons.
void DrawPadlock(Painter& painter, Vec2 centre, float size) {
    painter.Art("icon_lock", centre.x - size / 2, centre.y - size / 2, size, size);
}

}  // namespace mobtown
