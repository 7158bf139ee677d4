#pragma once
// Flat shapes for 2D trigger areas on objects that turn about their z axis (the fortune
// wheel's segments and pointer), and the overlap test between any two. Shapes that only
// touch count as overlapping. Angles are degrees, counter-clockwise.
#include <variant>

#include "platform/core/math.h"

namespace mobtown {

struct OrientedBox {
    Vec2 center;
    Vec2 halfSize;
    float angle = 0;
};

struct Circle {
    Vec2 center;
    float radius = 0;
};

using Shape2D = std::variant<OrientedBox, Circle>;

bool Overlaps(const OrientedBox& a, const OrientedBox& b);
bool Overlaps(const OrientedBox& box, const Circle& circle);
bool Overlaps(const Circle& circle, const OrientedBox& box);
bool Overlaps(const Circle& a, const Circle& b);
bool Overlaps(const Shape2D& a, const Shape2D& b);

// `local` is given in an object's own frame (its center an offset from the object);
// the result is where it lies once the object stands at `position` turned by `zRotation`.
Shape2D ToWorld(const Shape2D& local, Vec2 position, float zRotation);

}  // namespace mobtown
