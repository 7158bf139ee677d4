/*
 * Works out distances and headings from x and z alone, so height changes neither a length nor a
 * turn.
 */
#include "platform/kits/facing.h"

#include <cmath>

namespace mobtown {

float GroundDistance(Vec3 from, Vec3 to) {
    return std::hypot(to.x - from.x, to.z - from.z);
}

Quat FacingYaw(Vec3 from, Vec3 to) {
    const float yaw = std::atan2(to.x - from.x, to.z - from.z) * 180.0f / 3.14159265358979f;
    return Quat::AxisAngle({0, 1, 0}, yaw);
}

Vec3 GroundForward(Quat rotation) {
    const Vec3 ahead = rotation.Rotate({0, 0, 1});
    const float flat = std::hypot(ahead.x, ahead.z);
    // Looking straight up or down leaves no heading, so +z stands in.
    return flat > 1e-4f ? Vec3{ahead.x / flat, 0, ahead.z / flat} : Vec3{0, 0, 1};
}

}  // namespace mobtown
