#pragma once
// Vectors and rotations. Rotations are stored as Euler degrees in poses and applied
// in Z, X, Y order (roll, then pitch, then yaw), like the mainstream engines the scene
// data is authored for.
#include <cmath>
#include <cstring>

namespace mobtown {

struct Vec3 {
    float x = 0, y = 0, z = 0;
    Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    bool operator==(const Vec3&) const = default;
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    // From a toward b by t, held within 0..1.
    static Vec3 Lerp(Vec3 a, Vec3 b, float t);
};

// Whether two vectors hold the very same values, as caches ask: a bit compare, which is
// cheaper than three float compares and takes a kept NaN for the NaN it was made from.
inline bool SameBits(const Vec3& a, const Vec3& b) {
    return std::memcmp(&a, &b, sizeof(Vec3)) == 0;
}

struct Vec2 {
    float x = 0, y = 0;
    Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    bool operator==(const Vec2&) const = default;
};

struct Quat {
    float w = 1, x = 0, y = 0, z = 0;

    Quat operator*(Quat o) const {
        return {w * o.w - x * o.x - y * o.y - z * o.z, w * o.x + x * o.w + y * o.z - z * o.y,
                w * o.y - x * o.z + y * o.w + z * o.x, w * o.z + x * o.y - y * o.x + z * o.w};
    }
    Quat Inverse() const { return {w, -x, -y, -z}; }
    // q v q*, written out: v + w t + (x, y, z) × t with t = 2 (x, y, z) × v.
    Vec3 Rotate(Vec3 v) const {
        const float tx = 2 * (y * v.z - z * v.y);
        const float ty = 2 * (z * v.x - x * v.z);
        const float tz = 2 * (x * v.y - y * v.x);
        return {v.x + w * tx + (y * tz - z * ty), v.y + w * ty + (z * tx - x * tz),
                v.z + w * tz + (x * ty - y * tx)};
    }

    static Quat AxisAngle(Vec3 axis, float degrees) {
        float half = degrees * 3.14159265358979f / 360.0f;
        float s = std::sin(half);
        return {std::cos(half), axis.x * s, axis.y * s, axis.z * s};
    }
    static Quat FromEuler(Vec3 e) {
        return AxisAngle({0, 1, 0}, e.y) * AxisAngle({1, 0, 0}, e.x) * AxisAngle({0, 0, 1}, e.z);
    }
    // Euler degrees in [0, 360), the inverse of FromEuler.
    Vec3 ToEuler() const;
    // The turn that points the forward axis (0, 0, 1) along `forward` with no roll; no
    // turn for a zero vector.
    static Quat LookRotation(Vec3 forward);
    // From a toward b along the shorter arc by t, held within 0..1.
    static Quat Slerp(Quat a, Quat b, float t);
};

// True when two rotations turn every vector the same way (q and -q are the same turn).
bool SameRotation(Quat a, Quat b, float tolerance);

}  // namespace mobtown
