/*
 * Each frame Update adds a fixed step to the yaw, holds the pitch within its limits and turns the
 * two angles into the pose to aim for: `distance` behind the target along the new rotation. The
 * object then covers only a share of the way there. Start seeds both angles from the object's own
 * rotation, so the orbit sets out from the angle the object already has.
 */
#include "menu/mouse_orbit_script.h"

#include <algorithm>

#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"

namespace mobtown {

namespace {

// The yaw step of one frame per unit of xSpeed: not scaled by the frame's length.
constexpr float kStepPerSpeed = 0.01f * 0.02f;

// Takes off at most one turn before clamping: 370 becomes 10, which limits of -20 and 80 leave as
// it is.
float ClampAngle(float angle, float min, float max) {
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return std::clamp(angle, min, max);
}

// Pitch as a signed angle, so a camera tilted slightly up reads -10 rather than 350.
float Signed(float degrees) {
    return degrees > 180 ? degrees - 360 : degrees;
}

}  // namespace

MOBTOWN_TYPE(MouseOrbitScript)

void MouseOrbitScript::Describe(Describer<MouseOrbitScript>& d) {
    MOBTOWN_FIELD(d, target);
    MOBTOWN_FIELD(d, distance);
    MOBTOWN_FIELD(d, lerpSpeed);
    MOBTOWN_FIELD(d, xSpeed);
    MOBTOWN_FIELD(d, yMinLimit);
    MOBTOWN_FIELD(d, yMaxLimit);
    d.ReadOnly("x", [](const MouseOrbitScript& m) { return m.x; });
    d.ReadOnly("y", [](const MouseOrbitScript& m) { return m.y; });
}

void MouseOrbitScript::Start() {
    const Vec3 angles = gameObject()->eulerAngles();
    x = angles.y;
    y = Signed(angles.x);
    if (Rigidbody* body = gameObject()->GetComponent<Rigidbody>()) body->freezeRotation = true;
    Time::SetTimeScale(1.0f);
}

void MouseOrbitScript::Update() {
    const GameObject* aim = target.get();
    if (!aim) return;
    // At the default xSpeed of 250 this adds 0.05 degrees a frame.
    x += xSpeed * kStepPerSpeed;
    y = ClampAngle(y, yMinLimit, yMaxLimit);
    rotation = Quat::FromEuler({y, x, 0});
    position = rotation.Rotate({0, 0, -distance}) + aim->position();
    GameObject* self = gameObject();
    // At lerpSpeed 15 and a frame of 0.02 seconds the share is 0.3 of the remaining way.
    const float share = lerpSpeed * Time::deltaTime();
    self->SetPositionAndRotation(Vec3::Lerp(self->position(), position, share),
                                 Quat::Slerp(self->rotation(), rotation, share));
}

}  // namespace mobtown
