/*
 * Turns changes of activity into the messages components get, edits the object tree, and answers
 * world poses from a cache. A change of an object's own active flag, or of its parent once it is
 * built, goes through the engine's OnHierarchyChanged, while a change of a behaviour's enabled
 * flag calls OnEnabledChanged directly, provided the object is active in the hierarchy. Routines
 * and invokes are handed to the engine's scheduler. Local position and angles are plain fields
 * that give no notice of a write, so pose() compares them with the values its cache was made from.
 */
#include "platform/core/object.h"


#include "platform/core/describe.h"
#include "platform/core/engine.h"

namespace mobtown {

bool IsAlive(const GameObject& object) {
    return !object.IsDestroyed();
}
bool IsAlive(const Component& component) {
    return !component.IsDestroyed();
}

const TypeInfo& Component::StaticType() {
    static const TypeInfo info = [] {
        TypeInfo t;
        t.name = "Component";
        t.isComponent = true;
        return t;
    }();
    return info;
}
void Component::Describe(Describer<Component>&) {}

// ---- Behaviour ----

MOBTOWN_TYPE(Behaviour)

void Behaviour::Describe(Describer<Behaviour>& d) {
    d.ReadOnly("enabled", [](const Behaviour& b) { return b.enabled_; });
}

bool Behaviour::isActiveAndEnabled() const {
    return enabled_ && gameObject() && gameObject()->activeInHierarchy();
}

void Behaviour::SetEnabled(bool on) {
    if (enabled_ == on || IsDestroyed()) return;
    enabled_ = on;
    // isScript_ makes the cast valid. The live flag is refreshed first, so it is settled before
    // OnEnable or OnDisable runs.
    if (isScript_) static_cast<Script*>(this)->RefreshLive();
    if (gameObject() && gameObject()->activeInHierarchy()) OnEnabledChanged(on);
}

void Behaviour::OnActivated() {
    if (enabled_) OnEnabledChanged(true);
}

void Behaviour::OnDeactivated() {
    if (enabled_) OnEnabledChanged(false);
}

// ---- Script ----

MOBTOWN_TYPE(Script)

void Script::Describe(Describer<Script>&) {}

Script::~Script() {
    // Normally Destroy has emptied the list already; this covers the end of a run.
    if (firstSlot_ != UINT32_MAX && gameObject())
        gameObject()->engine().scheduler().RemoveAll(*this);
}

void Script::OnActivated() {
    // Awake runs once, on the first activation, even for a disabled script.
    if (!awoken_) {
        awoken_ = true;
        Awake();
    }
    // Awake may have disabled, deactivated or destroyed the script, so its state is read again.
    if (enabled() && gameObject()->activeInHierarchy() && !IsDestroyed()) OnEnabledChanged(true);
}

void Script::OnDeactivated() {
    if (enabled()) OnDisable();
    // Routines end here even for a disabled script, whereas disabling alone goes through
    // OnEnabledChanged, which stops none.
    StopAllRoutines();
}

void Script::OnEnabledChanged(bool now) {
    if (now) {
        OnEnable();
        if (!started_) gameObject()->engine().QueueStart(this);
    } else {
        OnDisable();
    }
}

void Script::StartRoutine(const char* name, Routine routine) {
    // The enabled flag is not asked: a disabled script on an active object may still start
    // routines.
    if (!gameObject() || !gameObject()->activeInHierarchy() || IsDestroyed()) {
        engine().log().Error(std::string("routine \"") + name + "\" not started: " +
                             (gameObject() ? gameObject()->name() : std::string("?")) +
                             " is inactive");
        return;
    }
    gameObject()->engine().scheduler().Start(*this, name, std::move(routine));
}

void Script::StopAllRoutines() {
    gameObject()->engine().scheduler().StopAll(*this);
}

void Script::Invoke(const char* name, float seconds) {
    Engine& engine = gameObject()->engine();
    // Due on scaled time: at 10, a wait of 2.5 gives 12.5.
    engine.scheduler().Invoke(*this, name, engine.time + seconds);
}

void Script::CancelInvoke(const char* name) {
    gameObject()->engine().scheduler().CancelInvoke(*this, name);
}

bool Script::IsInvoking(const char* name) const {
    return gameObject()->engine().scheduler().IsInvoking(*this, name);
}

// ---- GameObject ----

GameObject::GameObject(std::string name, Engine& engine)
    : name_(std::move(name)), engine_(engine) {}
GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active || destroyed_) return;
    activeSelf_ = active;
    if (active) shownAt_ = engine_.realTime;
    engine_.OnHierarchyChanged(this);
}

GameObject* GameObject::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[index].get();
}

GameObject* GameObject::FindChild(const std::string& name) const {
    for (const auto& child : children_)
        if (!child->destroyed_ && child->name_ == name) return child.get();
    return nullptr;
}

GameObject* GameObject::FindPath(const std::string& relative) const {
    const GameObject* at = this;
    size_t start = 0;
    while (at && start <= relative.size()) {
        size_t slash = relative.find('/', start);
        std::string part =
            relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // Empty parts are skipped: "/A//B" finds B under A, and an empty path returns this object.
        if (!part.empty()) at = at->FindChild(part);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<GameObject*>(at);
}

std::string GameObject::Path() const {
    return (parent_ ? parent_->Path() : std::string()) + "/" + name_;
}

void GameObject::SetParent(GameObject* parent) {
    if (parent == parent_ || parent == this || destroyed_) return;
    for (GameObject* p = parent; p; p = p->parent_)
        if (p == this) return;  // would make a loop
    // Detach erases the list's owning pointer; this one keeps the object alive until its new list
    // holds it.
    auto self = shared_from_this();
    Detach();
    if (parent) {
        parent->children_.push_back(self);
        parent_ = parent;
        scene_ = parent->scene_;
    } else {
        scene_->roots.push_back(self);
    }
    if (!building_) engine_.OnHierarchyChanged(this);
}

void GameObject::Detach() {
    auto& siblings = parent_ ? parent_->children_ : scene_->roots;
    for (auto it = siblings.begin(); it != siblings.end(); ++it)
        if (it->get() == this) {
            siblings.erase(it);
            break;
        }
    parent_ = nullptr;
}

namespace {
// Every world pose made gets a stamp no other pose had, so a child can tell its parent's
// pose from one that came before it, even from a parent made anew at the same address.
std::uint64_t NextPoseStamp() {
    // The first stamp is 1, which leaves 0 to mean a cache not yet filled.
    thread_local std::uint64_t last = 0;  // an engine and its objects live on one thread
    return ++last;
}

thread_local std::uint64_t g_reading = 0;
thread_local std::uint64_t g_lastReading = 0;
}  // namespace

PoseReading::PoseReading() : outer_(g_reading) {
    // A nested reading gets a number not used before on this thread, so marks left by earlier
    // readings do not match it. An object checked in a reading is not compared again, so a local
    // pose written after that stays unseen by the same reading.
    g_reading = ++g_lastReading;
}
PoseReading::~PoseReading() {
    g_reading = outer_;
}

Quat GameObject::localRotation() const {
    if (!SameBits(localEulerAngles, turnedFrom_)) {
        localTurn_ = Quat::FromEuler(localEulerAngles);
        turnedFrom_ = localEulerAngles;
    }
    return localTurn_;
}

const GameObject::Pose& GameObject::pose() const {
    // From the top down, each level made from its parent's, without a call per level; the
    // levels this reading checked already stand as they were.
    const std::uint64_t reading = g_reading;
    const auto checked = [reading](const GameObject* o) {
        return reading != 0 && o->checkedIn_ == reading;
    };
    constexpr int kChain = 16;
    const GameObject* chain[kChain];
    int levels = 0;
    const GameObject* above = this;
    for (; above && !checked(above) && levels < kChain; above = above->parent_)
        chain[levels++] = above;
    // With 20 unchecked levels the chain takes this object and 15 ancestors, and this call first
    // brings the top 4 up to date.
    if (above && !checked(above)) (void)above->pose();  // deeper than the chain holds
    while (levels > 0) {
        const GameObject* level = chain[--levels];
        // Parents come first, because RefreshPose takes the parent's cache as it stands.
        level->RefreshPose();
        level->checkedIn_ = reading;
    }
    return world_.world;
}

void GameObject::RefreshPose() const {
    const WorldCache* up = parent_ ? &parent_->world_ : nullptr;
    WorldCache& cache = world_;
    // A parent made again has a new stamp, which marks its children's caches stale without
    // visiting them.
    if (cache.stamp != 0 && cache.parent == parent_ && (!up || cache.parentStamp == up->stamp) &&
        SameBits(cache.position, localPosition) && SameBits(cache.angles, localEulerAngles))
        return;
    const Quat turn = localRotation();
    // A parent at (10, 0, 0) with yaw 90 turns a child's local (0, 0, 2) into (2, 0, 0), so the
    // child stands at (12, 0, 0).
    cache.world = up ? Pose{up->world.position + up->world.rotation.Rotate(localPosition),
                            up->world.rotation * turn}
                     : Pose{localPosition, turn};
    cache.position = localPosition;
    cache.angles = localEulerAngles;
    cache.parent = parent_;
    cache.parentStamp = up ? up->stamp : 0;
    cache.stamp = NextPoseStamp();
}

void GameObject::SetPosition(Vec3 world) {
    const Pose* up = parent_ ? &parent_->pose() : nullptr;
    // Undoes the parent's pose: (12, 0, 0) less a parent at (10, 0, 0), turned back by its yaw of
    // 90, gives (0, 0, 2). The next pose() notices the new local value.
    localPosition = up ? up->rotation.Inverse().Rotate(world - up->position) : world;
}

void GameObject::SetRotation(Quat world) {
    // World is parent times local, so the parent's inverse goes on the left: parent yaw 90 and
    // world yaw 120 leave local yaw 30.
    localEulerAngles = (parent_ ? parent_->rotation().Inverse() * world : world).ToEuler();
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    if (!type.create || destroyed_) return nullptr;
    auto component = type.create();
    Component* raw = component.get();
    engine_.AddComponentTo(this, std::move(component));
    return raw;
}

Component* GameObject::GetComponent(const TypeInfo& type) const {
    for (const auto& c : components_)
        if (!c->IsDestroyed() && c->Type().IsA(type)) return c.get();
    return nullptr;
}

void GameObject::GetComponentsInChildren(const TypeInfo& type, std::vector<Component*>& out) const {
    // Takes at most one component per object, its first match, with parents before children and
    // inactive objects included.
    if (Component* c = GetComponent(type)) out.push_back(c);
    for (const auto& child : children_) child->GetComponentsInChildren(type, out);
}

void GameObject::CollectSubtree(std::vector<GameObject*>& out) {
    out.push_back(this);
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->CollectSubtree(out);
}

}  // namespace mobtown
