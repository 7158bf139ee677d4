#pragma once
// Placing the scene objects the level flow names in its data. Either may be missing (an
// empty entry of a list, a reference the scene left out): the step then does nothing.
// The show/enable switches come from the engine (platform/core/switches.h).
#include "platform/core/object.h"
#include "platform/core/switches.h"

namespace mobtown {

// Puts `object` at the world position and rotation of `pose`.
inline void PlaceAt(GameObject* object, const GameObject* pose) {
    if (object && pose) object->SetPositionAndRotation(pose->position(), pose->rotation());
}
inline void PlaceAt(const ObjRef& object, const ObjRef& pose) {
    PlaceAt(object.get(), pose.get());
}

}  // namespace mobtown
