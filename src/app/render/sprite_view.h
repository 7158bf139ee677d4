#pragma once
// Flat pictures (the fortune wheel's face, segments, pins, rim lights and pointer) drawn
// where they stand on the screen from the art their sprite names, turned with their
// object, so a lit rim light reads apart from an unlit one.
#include "app/render/canvas_space.h"
#include "app/render/painter.h"
#include "platform/core/object.h"

namespace mobtown {

// The shown SpriteRenderer on `object`, if any.
void DrawSprite(Painter& painter, const CanvasSpace& space, const GameObject& object);

}  // namespace mobtown
