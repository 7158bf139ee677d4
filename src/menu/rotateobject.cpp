/*
 * Start and Update share Turn, which adds a rotation to the stored local Euler angles, so each
 * step builds on the last.
 */
#include "menu/rotateobject.h"

#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "platform/device/random.h"

namespace mobtown {

MOBTOWN_TYPE(Rotateobject)

void Rotateobject::Describe(Describer<Rotateobject>& d) {
    MOBTOWN_FIELD(d, speed);
}

void Rotateobject::Start() {
    Turn(engine().random().Range(0.0f, 360.0f));
}

void Rotateobject::Update() {
    Turn(speed * Time::deltaTime());
}

void Rotateobject::Turn(float degrees) {
    GameObject* self = gameObject();
    // Multiplying on the right turns about the object's own Y axis, even when it is tilted.
    const Quat local =
        Quat::FromEuler(self->localEulerAngles) * Quat::AxisAngle({0, 1, 0}, degrees);
    self->localEulerAngles = local.ToEuler();
}

}  // namespace mobtown
