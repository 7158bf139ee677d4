#pragma once
// Switching scene things that the data may leave empty or that their scene may have
// destroyed: an empty handle or list entry is skipped, so the step does nothing.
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
    behaviour.With([enabled](B& b) { b.SetEnabled(enabled); });
}

// The component of type T on `object`, or null when either is missing.
template <class T>
T* ComponentOf(const ObjRef& object) {
    GameObject* o = object.get();
    return o ? o->GetComponent<T>() : nullptr;
}

}  // namespace mobtown
