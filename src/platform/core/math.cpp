#include "platform/core/math.h"

#include <algorithm>

namespace mobtown {
namespace {
float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0) d += 360.0f;
    if (d >= 360.0f - 1e-4f) d = 0;
    return d;
}
}  // namespace

Vec3 Quat::ToEuler() const {
    constexpr float kDeg = 180.0f / 3.14159265358979f;
    float sinX = std::clamp(2.0f * (w * x - y * z), -1.0f, 1.0f);
    float ex = std::asin(sinX);
    float ey, ez;
    if (std::fabs(sinX) < 0.9999f) {
        ey = std::atan2(2.0f * (w * y + x * z), 1.0f - 2.0f * (x * x + y * y));
        ez = std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (x * x + z * z));
    } else {  // looking straight up or down: fold the roll into the yaw
        ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z));
        ez = 0;
    }
    return {Wrap360(ex * kDeg), Wrap360(ey * kDeg), Wrap360(ez * kDeg)};
}

bool SameRotation(Quat a, Quat b, float tolerance) {
    float dot = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
    return 1.0f - std::fabs(dot) <= tolerance;
}

}  // namespace mobtown
