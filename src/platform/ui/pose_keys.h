#pragma once
// Keyframed poses: a local position and rotation at moments in time, eased linearly
// between keys (the rotation the short way round), held before the first key and after
// the last. Cutscene tracks and animator states move their objects through them.
#include "platform/core/list.h"
#include "platform/core/math.h"
#include "platform/core/type_info.h"

namespace mobtown {

struct PoseKey {
    MOBTOWN_RECORD(PoseKey)
    float time = 0;  // seconds
    Vec3 position;
    Vec3 rotation;  // Euler degrees
};

struct SampledPose {
    Vec3 position;
    Quat rotation;
};

// The pose `keys` (in time order, at least one) give at `at` seconds.
SampledPose SamplePose(const List<PoseKey>& keys, float at);

}  // namespace mobtown
