/*
 * Runs a world of game objects: `Step` moves the clocks on and sends the script messages of one
 * frame in a fixed order, and the rest creates, switches, moves and destroys objects. Scripts sit
 * in flat lists, and each keeps its own index into them, so it can be found without a search.
 * `RefreshLive` boils a script's state down to one flag, the only thing a pass tests. Destroying
 * blanks list entries and moves owners to a graveyard; `EndOfFrame` then closes the gaps and lets
 * go of the dead, so pointers held during a frame outlast the messages that destroy them.
 */
#include "platform/core/engine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/core/main_thread.h"
#include "platform/device/clock.h"
#include "platform/scene/scene_file.h"

namespace mobtown {
namespace {
std::vector<Engine*> g_live;  // every engine alive, oldest first
Engine* g_running = nullptr;  // the engine whose frame, load or close is running
}  // namespace

Engine& Engine::Current() {
    // Engine code outside a run is a fault of the caller: stop with the reason rather
    // than run on through a null engine.
    Engine* current = CurrentOrNull();
    if (!current) {
        std::fputs("mobtown: the engine was used while no engine runs\n", stderr);
        std::abort();
    }
    return *current;
}
Engine* Engine::CurrentOrNull() {
    // Between frames nothing is marked as running, so the youngest engine alive answers: with A
    // and then B alive, B does, except while a call on A is running.
    if (g_running) return g_running;
    return g_live.empty() ? nullptr : g_live.back();
}

// Goes through `Current`, so logging while no engine is alive aborts the process.
void LogRunningInfo(std::string_view text) {
    Engine::Current().log().Info(text);
}
void LogRunningError(std::string_view text) {
    Engine::Current().log().Error(text);
}

// Keeps the engine it displaces, so scopes nest: if A's frame steps B, A is current again once B's
// scope ends.
Engine::Running::Running(Engine& engine) : previous_(g_running) {
    g_running = &engine;
}
Engine::Running::~Running() {
    g_running = previous_;
}

// A run given in the settings is borrowed and must outlive the engine, whose destructor still uses
// it; otherwise the engine makes its own. The initialisers test `settings_`, since the parameter
// has been moved from by then.
Engine::Engine(EngineSettings settings)
    : settings_(std::move(settings)),
      ownRun_(settings_.run ? nullptr : std::make_unique<RunState>()),
      run_(settings_.run ? settings_.run : ownRun_.get()),
      activeScene_(std::make_unique<Scene>()),
      persistentScene_(std::make_unique<Scene>()) {
    g_live.push_back(this);
    run_->mainThread.Clear();
    persistentScene_->name = "DontDestroyOnLoad";
    activeScene_->name = "(none)";
    // A root without scenes (unit tests) is fine until a scene is asked for.
    ReadBuildList(settings_.root, buildList_, buildListError_);
    // Capacity only. The lists may grow past it and move, which is why the passes go by index.
    scripts_.reserve(1024);
    updaters_.reserve(1024);
    lateUpdaters_.reserve(1024);
    startQueue_.reserve(256);
    startBatch_.reserve(256);
}

Engine::~Engine() {
    // The OnDestroy messages below may ask for the current engine, which has to be this one even
    // if another is younger.
    Running running(*this);
    // Every object goes the way it would when the application closes, unless the
    // process died.
    if (!abandoned_)
        for (Scene* scene : {activeScene_.get(), persistentScene_.get()}) DestroyRoots(*scene);
    // Freed while this engine is still the current one and its scheduler still runs.
    FreeDestroyed();
    // Matters for an abandoned engine: its roots are still full here, and are dropped without
    // passing through `Destroy`.
    activeScene_->roots.clear();
    persistentScene_->roots.clear();
    systems_.clear();
    run_->mainThread.Clear();
    std::erase(g_live, this);
}

// ---- frames ----

void Engine::Step(float dt) {
    Running running(*this);
    realTime += dt;
    clock().AdvanceReal(dt);  // the device's clock goes on in the background too
    for (Service* service : services_) service->Tick(realTime);
    // In the background the frame count and game time stand still, and `EndOfFrame` is not
    // reached, so what is destroyed meanwhile waits in the graveyard for the next full frame.
    if (inBackground_) return;

    ++frameCount_;
    unscaledDeltaTime = dt;
    unscaledTime += dt;
    // With `dt` 0.02 and `timeScale` 0.5, `deltaTime` is 0.01 while `unscaledDeltaTime` stays
    // 0.02. A scale of 0 stops `time`, but the passes still run.
    deltaTime = dt * timeScale;
    time += deltaTime;
    scheduler_.BeginFrame(time, frameCount_);

    // 1. pending scene and template loads
    FinishPendingLoads();
    // 2. Start of the scripts due
    startBatch_.swap(startQueue_);
    // The swap left the queue empty, so scripts queued by a `Start` in this loop wait for the next
    // frame.
    for (Script* s : startBatch_) {
        // A script that is off when its turn comes is dropped from the batch, not kept: it has to
        // be queued again to start.
        if (!s || s->started_ || s->IsDestroyed() || !s->isActiveAndEnabled()) continue;
        // Set before `Start`, so a second entry for the same script is skipped, and `RefreshLive`
        // can let the script into this very frame's Update pass.
        s->started_ = true;
        s->RefreshLive();
        s->Start();
    }
    startBatch_.clear();
    // 3. physics
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i].second->PhysicsStep();
    // 4. Update
    RunPass(updaters_);
    // 5. routines and delayed calls that are due
    scheduler_.RunDue();
    // 6. LateUpdate
    RunPass(lateUpdaters_);
    // 7. callbacks from services
    run_->mainThread.Drain();
    EndOfFrame();
}

void Engine::RunPass(std::vector<PassEntry>& list) {
    // Scripts that come during the pass wait for the next frame; the list may grow under
    // the calls, so each entry is read afresh.
    const size_t count = list.size();
    // `count` stays in range because the list never shrinks during a pass: `DropScript` only
    // blanks entries, leaving `live` false, and the gaps are closed in `EndOfFrame`.
    for (size_t i = 0; i < count; ++i) {
        const PassEntry& entry = list[i];
        if (!entry.live) continue;
        Script& script = *entry.script;
        entry.message(script);
    }
}

void Engine::EndOfFrame() {
    if (scriptsDirty_) {
        // Closes the gaps in place and keeps the order: [A, null, C] becomes [A, C], and C's
        // stored index goes from 2 to 1. Without that index update, `DropScript` and `EntryOf`
        // would no longer find C.
        const auto compact = [](auto& list, std::uint32_t Script::*index, auto script) {
            size_t out = 0;
            for (auto& entry : list)
                if (Script* s = script(entry)) {
                    s->*index = static_cast<std::uint32_t>(out);
                    list[out++] = entry;
                }
            list.resize(out);
        };
        compact(scripts_, &Script::updateIndex_, [](Script* s) { return s; });
        const auto inPass = [](const PassEntry& entry) { return entry.script; };
        compact(updaters_, &Script::tickIndex_, inPass);
        compact(lateUpdaters_, &Script::lateIndex_, inPass);
        scriptsDirty_ = false;
    }
    FreeDestroyed();
}

void Engine::DestroyRoots(const Scene& scene) {
    const auto roots = scene.roots;  // each Destroy takes its root out of the scene
    for (const auto& root : roots) Destroy(root.get());
}

void Engine::FreeDestroyed() {
    // Components before objects: a destroyed component may belong to a destroyed object.
    if (!componentGraveyard_.empty()) componentGraveyard_.clear();
    if (!graveyard_.empty()) graveyard_.clear();
}

void Engine::SetBackground(bool background) {
    Running running(*this);
    if (background == inBackground_) return;
    inBackground_ = background;
    for (auto& listener : pauseListeners) listener(background);
    // Collected as references first, since a message may destroy a later script or add to
    // `scripts_`. Only the object has to be active; a disabled script on it is told too.
    std::vector<Ref<Script>> live;
    for (Script* s : scripts_)
        if (s && s->gameObject()->activeInHierarchy_) live.emplace_back(s);
    for (auto& s : live)
        if (Script* script = s.get()) script->OnApplicationPause(background);
}

// ---- objects ----

GameObject* Engine::CreateObject(const std::string& name, GameObject* parent) {
    if (parent && parent->IsDestroyed()) return nullptr;  // it would go with its parent
    auto object = std::make_shared<GameObject>(name, *this);
    GameObject* raw = object.get();
    if (parent) {
        raw->parent_ = parent;
        raw->scene_ = parent->scene_;
        parent->children_.push_back(std::move(object));
    } else {
        raw->scene_ = activeScene_.get();
        activeScene_->roots.push_back(std::move(object));
    }
    OnHierarchyChanged(raw);
    return raw;
}

void Engine::AddComponentTo(GameObject* object, std::shared_ptr<Component> component) {
    Component* raw = component.get();
    raw->owner_ = object;
    object->components_.push_back(std::move(component));
    LabelFields(raw, raw->Type(), object->Path() + ":" + raw->Type().name);
    // Registered before activation, so that a `RefreshLive` during `OnActivated` finds the
    // script's entries. An object still being built gets no activation here.
    if (auto* script = dynamic_cast<Script*>(raw)) AddScript(script);
    if (object->activeInHierarchy_ && !object->building_) raw->OnActivated();
}

void Engine::AddScript(Script* script) {
    script->updateIndex_ = static_cast<std::uint32_t>(scripts_.size());
    scripts_.push_back(script);
    const TypeInfo& type = script->Type();
    // Only classes with their own Update or LateUpdate take a slot in a pass. The entry starts
    // with `live` false, as nothing may be updated before its `Start`.
    if (type.update) {
        script->tickIndex_ = static_cast<std::uint32_t>(updaters_.size());
        updaters_.push_back({script, type.update, false});
    }
    if (type.lateUpdate) {
        script->lateIndex_ = static_cast<std::uint32_t>(lateUpdaters_.size());
        lateUpdaters_.push_back({script, type.lateUpdate, false});
    }
}

// The index alone proves nothing: a script without that message has no slot in the list, and a
// blanked slot belongs to nobody. Comparing the script settles both. The pointer holds only until
// the list grows.
Engine::PassEntry* Engine::EntryOf(std::vector<PassEntry>& list, std::uint32_t index,
                                   const Script* script) {
    return index < list.size() && list[index].script == script ? &list[index] : nullptr;
}

// Has to run whenever one of the three conditions changes, because the passes look at nothing
// else. A script switched off by an earlier one in a pass is thus skipped in that same pass.
void Script::RefreshLive() {
    const bool live = started_ && enabled() && gameObject()->activeInHierarchy();
    Engine& engine = gameObject()->engine();
    if (auto* entry = Engine::EntryOf(engine.updaters_, tickIndex_, this)) entry->live = live;
    if (auto* entry = Engine::EntryOf(engine.lateUpdaters_, lateIndex_, this)) entry->live = live;
}

void Engine::DropScript(Script* script) {
    if (script->updateIndex_ < scripts_.size() && scripts_[script->updateIndex_] == script) {
        // Blanked rather than erased: a pass may be walking the lists, and erasing would shift the
        // indexes other scripts hold.
        scripts_[script->updateIndex_] = nullptr;
        scriptsDirty_ = true;
    }
    for (auto [list, index] :
         {std::pair{&updaters_, script->tickIndex_}, std::pair{&lateUpdaters_, script->lateIndex_}})
        if (PassEntry* entry = EntryOf(*list, index, script)) {
            *entry = {nullptr, nullptr, false};
            scriptsDirty_ = true;
        }
}

void Engine::QueueStart(Script* script) {
    startQueue_.push_back(script);
}

void Engine::OnHierarchyChanged(GameObject* top) {
    std::vector<GameObject*> subtree;
    top->CollectSubtree(subtree);
    // Messages may destroy objects further down the subtree, so each is looked up again through
    // its handle when its turn comes.
    std::vector<ObjRef> handles(subtree.begin(), subtree.end());
    for (auto& handle : handles) {
        GameObject* o = handle.get();
        if (!o || o->building_) continue;
        // Reads the parent's finished state, so parents must come before their children in the
        // subtree. With a parent just switched off, a child whose `activeSelf_` is true still
        // comes out inactive.
        bool now = o->activeSelf_ && (!o->parent_ || o->parent_->activeInHierarchy_);
        if (now == o->activeInHierarchy_) continue;
        o->activeInHierarchy_ = now;
        for (auto& c : o->components_)
            if (auto* s = dynamic_cast<Script*>(c.get())) s->RefreshLive();
        // Components added by the messages themselves got theirs already.
        std::vector<Ref<Component>> components(o->components_.begin(), o->components_.end());
        for (auto& c : components) {
            Component* component = c.get();
            // A message may switch the object back; the nested call then sends the messages for
            // the new state, and the rest of this round is left out.
            if (!component || o->activeInHierarchy_ != now) continue;
            if (now)
                component->OnActivated();
            else
                component->OnDeactivated();
        }
    }
}

void Engine::Destroy(GameObject* object) {
    if (!object || object->destroyed_) return;
    std::vector<GameObject*> subtree;
    object->CollectSubtree(subtree);
    // Switch everything off first, then the OnDestroy messages, as the hierarchy goes.
    if (object->activeInHierarchy_) {
        // Sends `OnDeactivated` through the subtree before this call marks anything in it as
        // destroyed.
        object->activeSelf_ = false;
        OnHierarchyChanged(object);
    }
    for (GameObject* o : subtree) {
        o->destroyed_ = true;
        for (auto& c : o->components_) {
            if (c->destroyed_) continue;
            // Marked before `OnDestroy`, so a `Destroy` of the same component from inside that
            // message returns at once.
            c->destroyed_ = true;
            if (auto* s = dynamic_cast<Script*>(c.get())) {
                if (s->awoken_) s->OnDestroy();
                // Comes after `OnDestroy`, so that whatever the script schedules in that message
                // is removed as well.
                scheduler_.RemoveAll(*s);
                DropScript(s);
            }
            c->OnDestroyed();
        }
    }
    Release(object->shared_from_this());
}

// The caller's shared pointer keeps the object alive while `Detach` takes it from its parent or
// scene. Only the top of a subtree is passed in; its descendants stay attached and go with it.
void Engine::Release(std::shared_ptr<GameObject> object) {
    object->Detach();
    graveyard_.push_back(std::move(object));
}

void Engine::Destroy(Component* component) {
    if (!component || component->destroyed_) return;
    GameObject* o = component->owner_;
    if (o->activeInHierarchy_) component->OnDeactivated();
    component->destroyed_ = true;
    if (auto* s = dynamic_cast<Script*>(component)) {
        if (s->awoken_) s->OnDestroy();
        scheduler_.RemoveAll(*s);
        DropScript(s);
    }
    component->OnDestroyed();
    auto& list = o->components_;
    // Searched only now, because the messages above may have changed the list. The graveyard keeps
    // the component alive, as it may itself be the caller.
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == component) {
            componentGraveyard_.push_back(std::move(*it));
            list.erase(it);
            break;
        }
}

void Engine::DontDestroyOnLoad(GameObject* object) {
    if (!object || object->destroyed_) return;
    while (object->parent_) object = object->parent_;  // the whole root goes
    if (object->persistent_) return;
    // Holds the object across `Detach`, which takes it out of the scene that owned it.
    auto self = object->shared_from_this();
    object->Detach();
    std::vector<GameObject*> subtree;
    object->CollectSubtree(subtree);
    for (GameObject* o : subtree) {
        o->persistent_ = true;
        o->scene_ = persistentScene_.get();
    }
    persistentScene_->roots.push_back(std::move(self));
}

std::vector<GameObject*> Engine::Roots() const {
    std::vector<GameObject*> out;
    // The active scene comes first, so `FindPath` prefers its root to a persistent one of the same
    // name.
    for (Scene* scene : {activeScene_.get(), persistentScene_.get()})
        for (const auto& root : scene->roots)
            if (!root->destroyed_) out.push_back(root.get());
    return out;
}

GameObject* Engine::FindPath(const std::string& path) const {
    if (path.size() < 2 || path[0] != '/') return nullptr;
    size_t slash = path.find('/', 1);
    // For "/Shop/Till/Drawer" `slash` is 5, the root name is the 4 characters "Shop", and
    // "Till/Drawer" is left for the root to find. For "/Shop" there is no second slash, and the
    // root itself is the answer.
    std::string rootName =
        path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    // The first root with the name decides; a later namesake is not tried, even if the rest of the
    // path is missing under the first.
    for (GameObject* root : Roots())
        if (root->name() == rootName)
            return slash == std::string::npos ? root : root->FindPath(path.substr(slash + 1));
    return nullptr;
}

void Engine::RemoveService(Service* service) {
    // Removing a service that is not listed changes nothing. Not for use inside a `Tick`, as
    // `Step` is then iterating over this vector.
    services_.erase(std::remove(services_.begin(), services_.end(), service), services_.end());
}

}  // namespace mobtown
