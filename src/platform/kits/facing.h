#pragma once
// Which way to face, and how far, on the ground plane (x, z) where people walk and
// shoot: y is height only.
#include "platform/core/math.h"

namespace mobtown {

float GroundDistance(Vec3 from, Vec3 to);
// The upright turn that faces from `from` towards `to`.
Quat FacingYaw(Vec3 from, Vec3 to);
// Where `rotation` looks, flattened onto the ground and of length 1.
Vec3 GroundForward(Quat rotation);

}  // namespace mobtown
