#pragma once
// The live controller of a kind in one run. A controller that other controllers reach
// takes the role in its start-up (`Live<GameManager>(engine()) = this`); the rest of the
// run asks its engine for it (`Live<GameManager>(engine).Call(...)`). The handle is weak,
// so it reads empty before any controller took the role and once that one is destroyed,
// and each engine keeps its own, so two runs never reach each other's controllers.
#include "platform/core/engine.h"
#include "platform/core/ref.h"

namespace mobtown {

namespace detail {
template <class T>
struct LiveRole {
    Ref<T> holder;
};
template <class T>
struct FoundObject {
    Ref<T> kept;
};
}  // namespace detail

template <class T>
Ref<T>& Live(Engine& engine) {
    return engine.state<detail::LiveRole<T>>().holder;
}

// The T that FindIn last found in the run, while it lives.
template <class T>
Ref<T>& Found(Engine& engine) {
    return engine.state<detail::FoundObject<T>>().kept;
}

// The first T the run's scenes hold, searched for once and kept while it lives (for a
// configuration that takes no role).
template <class T>
T* FindIn(Engine& engine) {
    Ref<T>& kept = Found<T>(engine);
    if (T* live = kept.get()) return live;
    kept = engine.FindObjectOfType<T>();
    return kept.get();
}

}  // namespace mobtown
