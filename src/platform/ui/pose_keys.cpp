/*
 * Finds the two keys around a moment and blends between them, positions linearly and rotations as
 * quaternions.
 */
#include "platform/ui/pose_keys.h"

#include <cmath>

#include "platform/core/describe.h"

namespace mobtown {

MOBTOWN_TYPE(PoseKey)

void PoseKey::Describe(Describer<PoseKey>& d) {
    MOBTOWN_FIELD(d, time);
    MOBTOWN_FIELD(d, position);
    MOBTOWN_FIELD(d, rotation);
}

namespace {

// The turn a share `t` of the way from `a` to `b`, the short way round.
Quat Blend(Quat a, Quat b, float t) {
    // A quaternion and its negative are the same turn; a negative dot product means the long way
    // round, so b is flipped.
    if (a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z < 0) b = {-b.w, -b.x, -b.y, -b.z};
    Quat q{a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
           a.z + (b.z - a.z) * t};
    // Blending shortens the quaternion: halfway between two perpendicular unit ones the length is
    // about 0.71.
    const float length = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    return length > 0 ? Quat{q.w / length, q.x / length, q.y / length, q.z / length} : a;
}

}  // namespace

SampledPose SamplePose(const List<PoseKey>& keys, float at) {
    const int count = keys.Count();
    int next = 0;
    while (next < count && keys.items[next].time <= at) ++next;
    const PoseKey& before = keys.items[next > 0 ? next - 1 : 0];
    const PoseKey& after = keys.items[next < count ? next : count - 1];
    const float span = after.time - before.time;
    // With keys at 0 and 1.5, at = 0.75 gives span 1.5 and t 0.5. Outside the keys both ends are
    // the same key, so span is 0 and the pose holds.
    const float t = span > 0 ? (at - before.time) / span : 0;
    return {before.position + (after.position - before.position) * t,
            Blend(Quat::FromEuler(before.rotation), Quat::FromEuler(after.rotation), t)};
}

}  // namespace mobtown
