#include "app/render/sprite_view.h"

#include <cmath>

#include "platform/ui/sprite_renderer.h"

namespace mobtown {

void DrawSprite(Painter& painter, const CanvasSpace& space, const GameObject& object) {
    const SpriteRenderer* sprite = object.GetComponent<SpriteRenderer>();
    if (!sprite || !sprite->enabled() || sprite->sprite.empty() || sprite->width <= 0 ||
        sprite->height <= 0)
        return;
    const Vec3 at = object.position();
    const Box centre = space.ToScreen(Rect{at.x, at.y, 0, 0});
    const float w = sprite->width * space.scaleY(), h = sprite->height * space.scaleY();
    // The turn about the screen's axis is where the object's own x axis points; the
    // picture's y goes down, so the turn is mirrored.
    const Vec3 xAxis = object.rotation().Rotate({1, 0, 0});
    const float turn = -std::atan2(xAxis.y, xAxis.x);
    painter.Art(sprite->sprite, centre.x - w / 2, centre.y - h / 2, w, h, kWhite, turn);
}

}  // namespace mobtown
