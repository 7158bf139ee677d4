#pragma once
// Switching the scene objects and components the level flow names in its data. Any of
// them may be missing (an empty entry of a list, a reference the scene left out): the
// step that would switch it then does nothing.
#include "platform/core/list.h"
#include "platform/core/object.h"

namespace mobtown {

inline void SetShown(GameObject* object, bool active) {
    if (object) object->SetActive(active);
}
inline void SetShown(const ObjRef& object, bool active) {
    SetShown(object.get(), active);
}
inline void SetAllShown(const List<ObjRef>& objects, bool active) {
    for (const ObjRef& object : objects) SetShown(object, active);
}

template <class B>
void SetEnabledOf(const Ref<B>& behaviour, bool enabled) {
    if (B* b = behaviour.get()) b->SetEnabled(enabled);
}

template <class T>
T* ComponentOf(const ObjRef& object) {
    GameObject* o = object.get();
    return o ? o->GetComponent<T>() : nullptr;
}

// Puts `object` at the world position and rotation of `pose`.
inline void PlaceAt(GameObject* object, const GameObject* pose) {
    if (object && pose) object->SetPositionAndRotation(pose->position(), pose->rotation());
}
inline void PlaceAt(const ObjRef& object, const ObjRef& pose) {
    PlaceAt(object.get(), pose.get());
}

}  // namespace mobtown
