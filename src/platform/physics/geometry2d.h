#pragma once
// Flat shapes for 2D colliders on objects that turn about their z axis (the fortune
// wheel's segments and pointer), and where a shape given in an object's frame lies in the
// world. Angles are degrees, counter-clockwise.
#include <variant>

#include "platform/core/math.h"

namespace mobtown {

struct OrientedBox {
    Vec2 center;
    Vec2 halfSize;
    float angle = 0;
    bool operator==(const OrientedBox&) const = default;
};

struct Circle {
    Vec2 center;
    float radius = 0;
    bool operator==(const Circle&) const = default;
};

using Shape2D = std::variant<OrientedBox, Circle>;

// `local` is given in an object's own frame (its center an offset from the object);
// the result is where it lies once the object stands at `position` turned by `zRotation`.
Shape2D ToWorld(const Shape2D& local, Vec2 position, float zRotation);

}  // namespace mobtown
