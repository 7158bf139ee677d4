/*
 * Passes a scene object's pose to a rigidbody through the body's move calls instead of writing its
 * transform directly.
 */
#include "level/move_rb_objects.h"

#include "platform/physics/physics.h"

namespace mobtown {

void MoveRbObjects::MovePosAndRot(Rigidbody* rbObject, GameObject* transform) {
    if (!rbObject || !transform) return;
    rbObject->MovePosition(transform->position());
    rbObject->MoveRotation(transform->rotation());
}

}  // namespace mobtown
