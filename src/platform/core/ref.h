#pragma once
// Weak handles to objects and components. A handle reads empty once its target is
// destroyed, so no pointer to a scene's contents outlives the scene. A call through an
// empty handle does nothing:
//     Live<CallAds>(engine()).Call(&CallAds::Complete);
//     Gm.With([](GameManager& gm) { gm.CompCount = 0; });
#include <memory>
#include <utility>

namespace mobtown {

class GameObject;
class Component;
bool IsAlive(const GameObject& object);
bool IsAlive(const Component& component);

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    // `target` must be owned by the engine (created through it) or null.
    Ref(T* target) {
        if (target) ptr_ = std::shared_ptr<T>(target->shared_from_this(), target);
    }
    Ref(const std::shared_ptr<T>& target) : ptr_(target) {}
    template <class U>
    requires std::is_base_of_v<T, U> Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    T* get() const {
        std::shared_ptr<T> locked = ptr_.lock();
        return locked && IsAlive(*locked) ? locked.get() : nullptr;
    }
    // Calls `method` on the target with `args`; true when there was a target to call.
    template <class Method, class... Args>
    bool Call(Method method, Args&&... args) const {
        T* target = get();
        if (target) (target->*method)(std::forward<Args>(args)...);
        return target != nullptr;
    }
    // Runs `use(target)` when there is a target; true when it ran.
    template <class Use>
    bool With(Use&& use) const {
        T* target = get();
        if (target) std::forward<Use>(use)(*target);
        return target != nullptr;
    }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { ptr_.reset(); }
    bool operator==(const Ref& other) const { return get() == other.get(); }

  private:
    std::weak_ptr<T> ptr_;
};

using ObjRef = Ref<GameObject>;

}  // namespace mobtown
