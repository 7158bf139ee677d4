#pragma once
// Objects, components and the lifecycle the engine drives them through.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/routine.h"
#include "platform/core/type_info.h"

namespace mobtown {

class Engine;
class Collider;
class Collider2D;
class Scene;

class Component : public std::enable_shared_from_this<Component> {
  public:
    virtual ~Component() = default;
    static const TypeInfo& StaticType();
    static void Describe(Describer<Component>& d);
    virtual const TypeInfo& Type() const { return StaticType(); }

    GameObject* gameObject() const { return owner_; }
    // The engine of the run the component plays in: its log, clock, store...
    Engine& engine() const;
    bool IsDestroyed() const { return destroyed_; }

    template <class T>
    T* GetComponent() const;

  protected:
    // Engine components override these to hook into activation.
    virtual void OnActivated() {}
    virtual void OnDeactivated() {}
    virtual void OnDestroyed() {}

  private:
    friend class GameObject;
    friend class Engine;
    GameObject* owner_ = nullptr;
    bool destroyed_ = false;
};

// A component that can be switched on and off.
class Behaviour : public Component {
    MOBTOWN_COMPONENT(Behaviour, Component)
  public:
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const;

  protected:
    // Called when the component's effective state (enabled and active) changes.
    virtual void OnEnabledChanged(bool /*now*/) {}

    void OnActivated() override;
    void OnDeactivated() override;

  private:
    friend class Engine;
    friend class GameObject;
    bool enabled_ = true;

  protected:
    bool isScript_ = false;  // set by Script, so switching a script on or off needs no cast
};

// The base of controllers: lifecycle messages, contacts and timed routines.
class Script : public Behaviour {
    MOBTOWN_COMPONENT(Script, Behaviour)
  public:
    Script() { isScript_ = true; }
    ~Script() override;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
    virtual void OnCollisionEnter2D(Collider2D& /*other*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}

    // Starts `routine` at once, up to its first wait. It belongs to this script.
    void StartRoutine(const char* name, Routine routine);
    void StopAllRoutines();
    // Calls the operation `name` (declared in Describe, no argument) after `seconds`.
    void Invoke(const char* name, float seconds);
    void CancelInvoke(const char* name);
    bool IsInvoking(const char* name) const;

  protected:
    // A script that keeps state across its object going inactive extends these.
    void OnActivated() override;
    void OnDeactivated() override;

  private:
    friend class Engine;
    friend class Scheduler;
    friend class Behaviour;
    friend class GameObject;
    void OnEnabledChanged(bool now) override;
    // Whether the frame's passes call it: started, enabled and its object active. Kept in
    // the passes' own lists where the three change, so a pass reads no script it skips.
    void RefreshLive();
    bool awoken_ = false;
    bool started_ = false;
    std::uint32_t firstSlot_ = UINT32_MAX;  // the scheduler's list of this script's routines
    std::uint32_t updateIndex_ = UINT32_MAX;  // in the engine's scripts, updaters, late updaters
    std::uint32_t tickIndex_ = UINT32_MAX;
    std::uint32_t lateIndex_ = UINT32_MAX;
};

class GameObject : public std::enable_shared_from_this<GameObject> {
  public:
    GameObject(std::string name, Engine& engine);
    ~GameObject();

    const std::string& name() const { return name_; }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(const std::string& tag) const { return tag_ == tag; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    // The run's real time when it was last switched on (below 0 while never): a screen
    // slides a panel in from then.
    double shownAt() const { return shownAt_; }
    bool IsDestroyed() const { return destroyed_; }

    GameObject* parent() const { return parent_; }
    const std::vector<std::shared_ptr<GameObject>>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    GameObject* GetChild(int index) const;
    GameObject* FindChild(const std::string& name) const;
    // "A/B/C" below this object.
    GameObject* FindPath(const std::string& relative) const;
    // "/Root/Child/Leaf".
    std::string Path() const;
    // Moves this object under `parent` (null: a root of its scene), keeping its local pose.
    void SetParent(GameObject* parent);

    // Local pose, and the world pose through the hierarchy.
    Vec3 localPosition;
    Vec3 localEulerAngles;
    struct Pose {
        Vec3 position;
        Quat rotation;
    };
    const Pose& pose() const;
    // Changes whenever the world pose is made anew, so a reader can tell at a glance that
    // the object has not moved since it last looked.
    std::uint64_t poseStamp() const { return (pose(), world_.stamp); }
    Vec3 position() const { return pose().position; }
    Quat rotation() const { return pose().rotation; }
    Vec3 eulerAngles() const { return rotation().ToEuler(); }
    void SetPosition(Vec3 world);
    void SetRotation(Quat world);
    void SetPositionAndRotation(Vec3 world, Quat rotation) {
        SetPosition(world);
        SetRotation(rotation);
    }

    // Components.
    template <class T>
    T* AddComponent() {
        return static_cast<T*>(AddComponent(T::StaticType()));
    }
    Component* AddComponent(const TypeInfo& type);
    Component* GetComponent(const TypeInfo& type) const;
    template <class T>
    T* GetComponent() const {
        return static_cast<T*>(GetComponent(T::StaticType()));
    }
    // The first component of `type` on this object and on each object below it, at any
    // depth, in hierarchy order.
    void GetComponentsInChildren(const TypeInfo& type, std::vector<Component*>& out) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren() const {
        std::vector<Component*> found;
        GetComponentsInChildren(T::StaticType(), found);
        std::vector<T*> out;
        out.reserve(found.size());
        for (Component* c : found) out.push_back(static_cast<T*>(c));
        return out;
    }
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

    bool persistent() const { return persistent_; }
    Engine& engine() const { return engine_; }

  private:
    friend class Engine;
    friend class PoseReading;
    void Detach();
    void CollectSubtree(std::vector<GameObject*>& out);
    // The turn of localEulerAngles, worked out again only when the angles change.
    Quat localRotation() const;
    // Brings the kept world pose up to date; the parent's must be up to date already.
    void RefreshPose() const;

    // World poses are read many times a frame (physics, traffic, the minimap) and most
    // objects stand still, so each object keeps its last one with what it was made from:
    // its local pose and its parent's pose, known by the stamp the parent gave it. The
    // local pose is a plain field that anything may write, so a read compares rather than
    // trusting a flag.
    struct WorldCache {
        Pose world;
        Vec3 position, angles;  // the local pose it was made from
        const GameObject* parent = nullptr;
        std::uint64_t parentStamp = 0;
        std::uint64_t stamp = 0;  // 0: never made
    };
    mutable WorldCache world_;
    mutable std::uint64_t checkedIn_ = 0;  // the PoseReading that last checked world_
    GameObject* parent_ = nullptr;
    // The rest is read far less often than the pose above, which a read walks up through.
    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    double shownAt_ = -1;
    bool activeInHierarchy_ = false;
    bool destroyed_ = false;
    bool persistent_ = false;
    bool building_ = false;  // set while a file is being built: no messages yet
    mutable Vec3 turnedFrom_;  // the angles localTurn_ was made from
    mutable Quat localTurn_;
    Scene* scene_ = nullptr;
    std::vector<std::shared_ptr<GameObject>> children_;
    std::vector<std::shared_ptr<Component>> components_;
    Engine& engine_;
};

// While one lives, no object's local pose changes: a world pose read then checks each
// object once, however many objects below it are read too. The physics step reads the pose
// of every collider in the city, most of them a few levels below the same few parents.
class PoseReading {
  public:
    PoseReading();
    ~PoseReading();
    PoseReading(const PoseReading&) = delete;
    PoseReading& operator=(const PoseReading&) = delete;

  private:
    std::uint64_t outer_;
};

inline Engine& Component::engine() const {
    return owner_->engine();
}

template <class T>
T* Component::GetComponent() const {
    return owner_ ? owner_->GetComponent<T>() : nullptr;
}

}  // namespace mobtown
