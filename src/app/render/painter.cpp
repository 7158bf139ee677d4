#include "app/render/painter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/render/font_cache.h"

namespace mobtown {
namespace {

Uint8 Mix(Uint8 a, Uint8 b, float share) {
    return static_cast<Uint8>(std::lround(a + (b - a) * share));
}

}  // namespace

Color Color::Lighter(float share) const {
    return {Mix(r, 255, share), Mix(g, 255, share), Mix(b, 255, share), a};
}

Color Color::Darker(float share) const {
    return {Mix(r, 0, share), Mix(g, 0, share), Mix(b, 0, share), a};
}

Painter::Painter(SDL_Surface* surface, FontCache& fonts)
    : surface_(surface), fonts_(fonts), clipRight_(surface->w), clipBottom_(surface->h) {}

void Painter::SetClip(float x, float y, float w, float h) {
    clipLeft_ = std::clamp(static_cast<int>(std::lround(x)), 0, surface_->w);
    clipTop_ = std::clamp(static_cast<int>(std::lround(y)), 0, surface_->h);
    clipRight_ = std::clamp(static_cast<int>(std::lround(x + w)), clipLeft_, surface_->w);
    clipBottom_ = std::clamp(static_cast<int>(std::lround(y + h)), clipTop_, surface_->h);
    const SDL_Rect box{clipLeft_, clipTop_, clipRight_ - clipLeft_, clipBottom_ - clipTop_};
    SDL_SetClipRect(surface_, &box);
}

void Painter::ClearClip() {
    clipLeft_ = clipTop_ = 0;
    clipRight_ = surface_->w;
    clipBottom_ = surface_->h;
    SDL_SetClipRect(surface_, nullptr);
}

void Painter::Clear(Color color) {
    SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, color.r, color.g, color.b));
}

// Pixels [x0, x1) of row y, by their centres.
void Painter::Span(int y, float x0, float x1, Color color) {
    if (y < clipTop_ || y >= clipBottom_ || color.a == 0) return;
    const int from = std::max(clipLeft_, static_cast<int>(std::ceil(x0 - 0.5f)));
    const int to = std::min(clipRight_, static_cast<int>(std::ceil(x1 - 0.5f)));
    if (from >= to) return;
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface_->pixels) +
                                          static_cast<ptrdiff_t>(y) * surface_->pitch);
    const Uint32 opaque = 0xFF000000u | (Uint32(color.r) << 16) | (Uint32(color.g) << 8) | color.b;
    if (color.a == 255) {
        std::fill(row + from, row + to, opaque);
        return;
    }
    const Uint32 a = color.a, keep = 255 - a;
    const Uint32 sr = color.r * a, sg = color.g * a, sb = color.b * a;
    for (int x = from; x < to; ++x) {
        const Uint32 d = row[x];
        const Uint32 r = (sr + ((d >> 16) & 0xFF) * keep) / 255;
        const Uint32 g = (sg + ((d >> 8) & 0xFF) * keep) / 255;
        const Uint32 b = (sb + (d & 0xFF) * keep) / 255;
        row[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
}

void Painter::FillRect(float x, float y, float w, float h, Color color) {
    if (w <= 0 || h <= 0) return;
    const int top = std::max(0, static_cast<int>(std::ceil(y - 0.5f)));
    const int bottom = std::min(surface_->h, static_cast<int>(std::ceil(y + h - 0.5f)));
    for (int row = top; row < bottom; ++row) Span(row, x, x + w, color);
}

void Painter::StrokeRect(float x, float y, float w, float h, float t, Color color) {
    FillRect(x, y, w, t, color);
    FillRect(x, y + h - t, w, t, color);
    FillRect(x, y + t, t, h - 2 * t, color);
    FillRect(x + w - t, y + t, t, h - 2 * t, color);
}

void Painter::FillPolygon(std::span<const Vec2> points, Color color) {
    if (points.size() < 3) return;
    float minY = points[0].y, maxY = points[0].y;
    for (const Vec2& p : points) minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    const int top = std::max(0, static_cast<int>(std::ceil(minY - 0.5f)));
    const int bottom = std::min(surface_->h, static_cast<int>(std::ceil(maxY - 0.5f)));
    std::vector<float> crossings;
    for (int row = top; row < bottom; ++row) {
        const float sy = row + 0.5f;
        crossings.clear();
        for (size_t i = 0; i < points.size(); ++i) {
            const Vec2& a = points[i];
            const Vec2& b = points[(i + 1) % points.size()];
            if ((a.y <= sy) == (b.y <= sy)) continue;
            crossings.push_back(a.x + (sy - a.y) / (b.y - a.y) * (b.x - a.x));
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t i = 0; i + 1 < crossings.size(); i += 2)
            Span(row, crossings[i], crossings[i + 1], color);
    }
}

void Painter::FillCircle(Vec2 c, float radius, Color color) {
    Ring(c, radius, radius, color);
}

void Painter::Ring(Vec2 c, float radius, float thickness, Color color) {
    if (radius <= 0) return;
    const float inner = std::max(0.0f, radius - thickness);
    const int top = std::max(0, static_cast<int>(std::ceil(c.y - radius - 0.5f)));
    const int bottom = std::min(surface_->h, static_cast<int>(std::ceil(c.y + radius - 0.5f)));
    for (int row = top; row < bottom; ++row) {
        const float dy = row + 0.5f - c.y;
        const float outerHalf = std::sqrt(std::max(0.0f, radius * radius - dy * dy));
        if (std::abs(dy) >= inner) {
            Span(row, c.x - outerHalf, c.x + outerHalf, color);
            continue;
        }
        const float innerHalf = std::sqrt(inner * inner - dy * dy);
        Span(row, c.x - outerHalf, c.x - innerHalf, color);
        Span(row, c.x + innerHalf, c.x + outerHalf, color);
    }
}

void Painter::Line(Vec2 a, Vec2 b, float thickness, Color color) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length <= 0) return;
    const float nx = -dy / length * thickness / 2, ny = dx / length * thickness / 2;
    const Vec2 quad[4] = {
        {a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}};
    FillPolygon(quad, color);
}

int Painter::FitSize(std::string_view text, int size, float width) {
    const int measured = fonts_.Width(std::string(text), size);
    if (measured <= width || measured == 0) return size;
    return std::max(8, static_cast<int>(size * width / measured));
}

void Painter::Text(std::string_view text, float x, float y, float w, float h, int size, Color color,
                   Align align) {
    SDL_Surface* line = fonts_.Render(std::string(text), size, color,
                                      align == Align::Wrap ? static_cast<int>(w) : 0);
    if (!line) return;
    SDL_Rect box{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)),
                 static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h))};
    SDL_Rect to{box.x, box.y + (box.h - line->h) / 2, line->w, line->h};
    if (align != Align::Left) to.x = box.x + (box.w - line->w) / 2;
    SDL_Rect clip;
    SDL_GetClipRect(surface_, &clip);
    SDL_Rect inside;
    if (!SDL_IntersectRect(&clip, &box, &inside)) return;
    SDL_SetClipRect(surface_, &inside);
    SDL_BlitSurface(line, nullptr, surface_, &to);
    SDL_SetClipRect(surface_, &clip);
}

void DrawPadlock(Painter& painter, Vec2 centre, float size) {
    const Color gold{245, 200, 60, 255}, dark{60, 44, 10, 255};
    const float half = size / 2;
    const Vec2 shackle{centre.x, centre.y - half * 0.25f};
    painter.Ring(shackle, half * 0.5f, std::max(2.0f, size * 0.12f), dark);
    painter.Ring(shackle, half * 0.5f - size * 0.02f, std::max(1.0f, size * 0.08f), gold);
    const float top = centre.y - half * 0.1f;
    painter.FillRect(centre.x - half * 0.8f, top, size * 0.8f, half * 1.0f, dark);
    painter.FillRect(centre.x - half * 0.72f, top + half * 0.08f, size * 0.72f, half * 0.84f, gold);
    painter.FillCircle({centre.x, top + half * 0.4f}, size * 0.07f, dark);
    painter.FillRect(centre.x - size * 0.025f, top + half * 0.4f, size * 0.05f, half * 0.35f, dark);
}

}  // namespace mobtown
