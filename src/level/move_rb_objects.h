#pragma once
// Moves a physics body to a pose through the physics system.
#include "platform/core/object.h"

namespace mobtown {

class Rigidbody;

class MoveRbObjects {
  public:
    MoveRbObjects() = delete;
    // Position first, then rotation; does nothing when either argument is missing.
    static void MovePosAndRot(Rigidbody* rbObject, GameObject* transform);
};

}  // namespace mobtown
