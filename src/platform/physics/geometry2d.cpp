#include "platform/physics/geometry2d.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace mobtown {
namespace {

constexpr float kRadiansPerDegree = 3.14159265358979f / 180.0f;

float Dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}

Vec2 Rotated(Vec2 v, float degrees) {
    const float c = std::cos(degrees * kRadiansPerDegree);
    const float s = std::sin(degrees * kRadiansPerDegree);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// The box's own x and y directions in the world.
struct Axes {
    Vec2 u, v;
};
Axes AxesOf(const OrientedBox& box) {
    return {Rotated({1, 0}, box.angle), Rotated({0, 1}, box.angle)};
}

// Half the length of the box's shadow on `axis` (a unit vector).
float ProjectedRadius(const OrientedBox& box, const Axes& axes, Vec2 axis) {
    return std::fabs(box.halfSize.x) * std::fabs(Dot(axes.u, axis)) +
           std::fabs(box.halfSize.y) * std::fabs(Dot(axes.v, axis));
}

}  // namespace

bool Overlaps(const OrientedBox& a, const OrientedBox& b) {
    // Two convex boxes are apart exactly when their shadows are apart on one of the four
    // edge normals (separating axis theorem).
    const Axes axesA = AxesOf(a);
    const Axes axesB = AxesOf(b);
    const Vec2 between = b.center - a.center;
    for (Vec2 axis : {axesA.u, axesA.v, axesB.u, axesB.v}) {
        const float distance = std::fabs(Dot(between, axis));
        if (distance > ProjectedRadius(a, axesA, axis) + ProjectedRadius(b, axesB, axis))
            return false;
    }
    return true;
}

bool Overlaps(const OrientedBox& box, const Circle& circle) {
    // The box point nearest the circle's center, found in the box's own frame.
    const Axes axes = AxesOf(box);
    const Vec2 offset = circle.center - box.center;
    const float hx = std::fabs(box.halfSize.x);
    const float hy = std::fabs(box.halfSize.y);
    const float localX = Dot(offset, axes.u);
    const float localY = Dot(offset, axes.v);
    const float dx = localX - std::clamp(localX, -hx, hx);
    const float dy = localY - std::clamp(localY, -hy, hy);
    return dx * dx + dy * dy <= circle.radius * circle.radius;
}

bool Overlaps(const Circle& circle, const OrientedBox& box) {
    return Overlaps(box, circle);
}

bool Overlaps(const Circle& a, const Circle& b) {
    const Vec2 d = b.center - a.center;
    const float reach = a.radius + b.radius;
    return Dot(d, d) <= reach * reach;
}

bool Overlaps(const Shape2D& a, const Shape2D& b) {
    return std::visit([](const auto& x, const auto& y) { return Overlaps(x, y); }, a, b);
}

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
