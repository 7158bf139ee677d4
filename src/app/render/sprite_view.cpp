#include "app/render/sprite_view.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/ui/sprite_renderer.h"

namespace mobtown {
namespace {

Color SpriteColor(const std::string& sprite) {
    if (sprite.find("On") != std::string::npos) return {255, 214, 64, 255};
    if (sprite.find("Off") != std::string::npos) return {90, 90, 100, 255};
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : sprite) hash = (hash ^ c) * 16777619u;
    return {static_cast<unsigned char>(80 + hash % 160),
            static_cast<unsigned char>(80 + (hash >> 8) % 160),
            static_cast<unsigned char>(80 + (hash >> 16) % 160), 255};
}

}  // namespace

void DrawSprite(Painter& painter, const CanvasSpace& space, const GameObject& object) {
    const SpriteRenderer* sprite = object.GetComponent<SpriteRenderer>();
    if (!sprite || !sprite->enabled() || sprite->sprite.empty() || sprite->width <= 0 ||
        sprite->height <= 0)
        return;
    const Vec3 at = object.position();
    const Box centre = space.ToScreen(Rect{at.x, at.y, 0, 0});
    const float sx = space.scaleX(), sy = space.scaleY();
    const Color color = SpriteColor(sprite->sprite);
    if (sprite->width == sprite->height) {
        painter.FillCircle({centre.x, centre.y}, sprite->width / 2 * sy, color);
        return;
    }
    // The turn about the screen's axis is where the object's own x axis points; the
    // picture's y goes down, so the turn is mirrored.
    const Vec3 xAxis = object.rotation().Rotate({1, 0, 0});
    const float turn = std::atan2(xAxis.y, xAxis.x);
    const float c = std::cos(turn), s = std::sin(turn);
    const float hw = sprite->width / 2, hh = sprite->height / 2;
    std::array<Vec2, 4> corners;
    const float local[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    for (int i = 0; i < 4; ++i) {
        const float x = local[i][0] * c - local[i][1] * s;
        const float y = local[i][0] * s + local[i][1] * c;
        corners[i] = {centre.x + x * sx, centre.y - y * sy};
    }
    painter.FillPolygon(corners, color);
}

}  // namespace mobtown
