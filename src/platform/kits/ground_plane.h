#pragma once
// Small sums on the ground plane (x, z) that the kits share: which way an object faces,
// turns in degrees about the vertical (positive turns +z towards +x), distances on the
// ground, and easing.
#include <cmath>
#include <initializer_list>

#include "platform/core/object.h"

namespace mobtown::ground {

constexpr float kDegreesPerRadian = 180.0f / 3.14159265358979f;

// The facing of an object: the degrees that turn +z onto its forward.
inline float Yaw(const GameObject& object) {
    const Vec3 forward = object.rotation().Rotate({0, 0, 1});
    return std::atan2(forward.x, forward.z) * kDegreesPerRadian;
}

// The unit vector on the ground a yaw points along, as (x, z) in a Vec2.
inline Vec2 Along(float yaw) {
    const float radians = yaw / kDegreesPerRadian;
    return {std::sin(radians), std::cos(radians)};
}

// Its right hand: +x for a yaw of 0.
inline Vec2 RightOf(float yaw) {
    const float radians = yaw / kDegreesPerRadian;
    return {std::cos(radians), -std::sin(radians)};
}

inline float Dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}

// The dot product of two points' ground parts (x, z).
inline float Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.z * b.z;
}

// The turn from `from` to `to`, within -180..180.
inline float DeltaAngle(float from, float to) {
    return std::remainder(to - from, 360.0f);
}

inline float MoveTowards(float value, float target, float step) {
    if (std::fabs(target - value) <= step) return target;
    return value + (target > value ? step : -step);
}

// How far apart two points stand on the ground, and its square for comparing distances
// in a hot loop. (No hypot: the city's distances never come near overflowing a float, and
// hypot's care for that costs several times the square root.)
inline float DistanceSquared(Vec3 from, Vec3 to) {
    const float dx = to.x - from.x, dz = to.z - from.z;
    return dx * dx + dz * dz;
}

inline float Distance(Vec3 from, Vec3 to) {
    return std::sqrt(DistanceSquared(from, to));
}

// The upright turn that faces from `from` towards `to`.
inline Quat Facing(Vec3 from, Vec3 to) {
    return Quat::AxisAngle({0, 1, 0}, std::atan2(to.x - from.x, to.z - from.z) * kDegreesPerRadian);
}

// Where `rotation` looks, flattened onto the ground and of length 1.
inline Vec3 Forward(Quat rotation) {
    const Vec3 ahead = rotation.Rotate({0, 0, 1});
    const float flat = std::sqrt(ahead.x * ahead.x + ahead.z * ahead.z);
    return flat > 1e-4f ? Vec3{ahead.x / flat, 0, ahead.z / flat} : Vec3{0, 0, 1};
}

// The share of the way to close in a frame of `dt` for a follower that closes `rate` of
// the gap each second, whatever the frame length.
inline float Ease(float rate, float dt) {
    return 1 - std::exp(-rate * dt);
}

// Whether two boxes on the ground overlap once each is grown by `margin`; each is a
// centre, a unit heading and half its length and width. A zero heading is a person: a
// square.
inline bool BoxesOverlap(Vec3 a, Vec3 ha, float la, float wa, Vec3 b, Vec3 hb, float lb, float wb,
                         float margin) {
    if (ha == Vec3{}) ha = {0, 0, 1};
    if (hb == Vec3{}) hb = {0, 0, 1};
    const Vec3 d{b.x - a.x, 0, b.z - a.z};
    const Vec3 sideA{ha.z, 0, -ha.x}, sideB{hb.z, 0, -hb.x};
    for (const Vec3& axis : {ha, sideA, hb, sideB}) {
        const float reachA = la * std::fabs(Dot(ha, axis)) + wa * std::fabs(Dot(sideA, axis));
        const float reachB = lb * std::fabs(Dot(hb, axis)) + wb * std::fabs(Dot(sideB, axis));
        if (std::fabs(Dot(d, axis)) > reachA + reachB + margin) return false;
    }
    return true;
}

}  // namespace mobtown::ground
