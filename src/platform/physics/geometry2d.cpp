/*
 * Carries a flat shape from an object's frame into the world by turning and shifting its centre; a
 * box also adds the object's turn to its own angle.
 */
#include "platform/physics/geometry2d.h"

#include <cmath>
#include <type_traits>

namespace mobtown {
namespace {

constexpr float kRadiansPerDegree = 3.14159265358979f / 180.0f;

// Positive degrees turn counter-clockwise: (1, 0) by 90 gives (0, 1).
Vec2 Rotated(Vec2 v, float degrees) {
    const float c = std::cos(degrees * kRadiansPerDegree);
    const float s = std::sin(degrees * kRadiansPerDegree);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

}  // namespace

Shape2D ToWorld(const Shape2D& local, Vec2 position, float zRotation) {
    return std::visit(
        [&](auto shape) -> Shape2D {
            shape.center = position + Rotated(shape.center, zRotation);
            if constexpr (std::is_same_v<decltype(shape), OrientedBox>) shape.angle += zRotation;
            return shape;
        },
        local);
}

}  // namespace mobtown
