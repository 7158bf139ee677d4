#pragma once
// Lines of sight across the ground plane, cast through the city's Box2D world as the last
// physics step left it. A line runs at eye height: a solid collider blocks it where its
// box rises above that (buildings, walls, kiosks, containers); what stands lower is seen
// and shot over (cars, people, the sea's edge), and triggers never block. Shapes round
// either end are the looker's and the target's own and never block their line.
#include "platform/core/object.h"

namespace mobtown {

class PhysicsWorld;

// Metres above the ground at which people look and shoot.
constexpr float kEyeHeight = 1.2f;

// Whether nothing solid rises above eye height between `from` and `to`, two places on
// the ground (their heights are the ground's there).
bool ClearLine(PhysicsWorld& world, Vec3 from, Vec3 to);

}  // namespace mobtown
