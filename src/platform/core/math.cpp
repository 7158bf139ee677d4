/*
 * Converts between quaternions, Euler degrees and directions, and blends or compares them. The
 * quaternion formulas expect unit length, which Slerp restores in its result.
 */
#include "platform/core/math.h"

#include <algorithm>

namespace mobtown {
namespace {
float Wrap360(float degrees) {
    // fmod keeps the sign of its input, so -90 stays -90 here and becomes 270 below.
    float d = std::fmod(degrees, 360.0f);
    if (d < 0) d += 360.0f;
    // A tiny negative angle plus 360 can round to 360 itself, which would fall outside the range.
    if (d >= 360.0f - 1e-4f) d = 0;
    return d;
}
}  // namespace

Vec3 Quat::ToEuler() const {
    constexpr float kDeg = 180.0f / 3.14159265358979f;
    // Rounding can push the sine just past 1, where asin gives NaN.
    float sinX = std::clamp(2.0f * (w * x - y * z), -1.0f, 1.0f);
    float ex = std::asin(sinX);
    float ey, ez;
    // Within about 0.8 degrees of vertical both atan2 arguments shrink toward zero, and yaw and
    // roll can no longer be told apart.
    if (std::fabs(sinX) < 0.9999f) {
        ey = std::atan2(2.0f * (w * y + x * z), 1.0f - 2.0f * (x * x + y * y));
        ez = std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (x * x + z * z));
    } else {  // looking straight up or down: fold the roll into the yaw
        ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z));
        ez = 0;
    }
    return {Wrap360(ex * kDeg), Wrap360(ey * kDeg), Wrap360(ez * kDeg)};
}

Vec3 Vec3::Lerp(Vec3 a, Vec3 b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return a + (b - a) * t;
}

Quat Quat::LookRotation(Vec3 forward) {
    constexpr float kDeg = 180.0f / 3.14159265358979f;
    if (forward.Length() == 0) return {};
    const float flat = std::sqrt(forward.x * forward.x + forward.z * forward.z);
    // A positive pitch turns the forward axis down.
    return FromEuler(
        {-std::atan2(forward.y, flat) * kDeg, std::atan2(forward.x, forward.z) * kDeg, 0});
}

Quat Quat::Slerp(Quat a, Quat b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    float dot = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
    if (dot < 0) {  // q and -q are the same turn: take the shorter way
        b = {-b.w, -b.x, -b.y, -b.z};
        dot = -dot;
    }
    float wa = 1 - t, wb = t;
    // For nearly equal turns the sine approaches zero, so the plain linear weights are kept
    // instead of dividing by it.
    if (dot < 0.9995f) {
        const float angle = std::acos(std::min(dot, 1.0f));
        const float s = std::sin(angle);
        wa = std::sin((1 - t) * angle) / s;
        wb = std::sin(t * angle) / s;
    }
    Quat q{wa * a.w + wb * b.w, wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z};
    const float n = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    return {q.w / n, q.x / n, q.y / n, q.z / n};
}

bool SameRotation(Quat a, Quat b, float tolerance) {
    // The tolerance is not in degrees: turns 1 degree apart give about 0.00004.
    float dot = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
    return 1.0f - std::fabs(dot) <= tolerance;
}

}  // namespace mobtown
