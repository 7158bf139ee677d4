#pragma once
// The engine of one application run: the frame loop, time, scenes and objects, the
// routine scheduler, global settings and the systems and services the frame drives.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/scheduler.h"
#include "platform/device/input.h"
#include "platform/device/run_state.h"
#include "platform/services/run_services.h"

namespace mobtown {

class Service;

class Scene {
  public:
    std::string name;
    std::string file;
    int buildIndex = -1;
    std::vector<std::shared_ptr<GameObject>> roots;
};

// An asynchronous scene or template load; finishes in a later frame.
class AsyncOperation {
  public:
    bool isDone = false;
    std::string error;                                  // set when the load failed
    std::shared_ptr<const struct Blueprint> blueprint;  // template loads
  private:
    friend class Engine;
    friend struct Until;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> waiters_;  // routine slot, generation
};

// Per-run engine subsystems (physics, input...) that the frame steps.
class System {
  public:
    virtual ~System() = default;
    virtual void PhysicsStep() {}
};

struct BuildEntry {
    std::string name;
    std::string file;  // under scenes/
};

struct EngineSettings {
    std::string root = MOBTOWN_ROOT;  // where scenes/, resources/ and config/ live
    // The run this engine plays (its log, device and store), which the application keeps from
    // launch to launch; null: the engine keeps a fresh one of its own.
    RunState* run = nullptr;
};

// The build list of a game root: scenes/build.json, {"scenes": [{"name", "file"}...]}.
bool ReadBuildList(const std::string& root, std::vector<BuildEntry>& out, std::string& error);

class Engine {
  public:
    explicit Engine(EngineSettings settings = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine whose frame, scene load or close is running; outside those, the
    // newest engine alive. Several engines may live side by side, each with its own run.
    static Engine& Current();
    static Engine* CurrentOrNull();

    // ---- the run: its log, the device it plays on, its save store and the queue its
    // services post their completions to ----
    RunState& run() { return *run_; }
    Log& log() { return run_->log; }
    Clock& clock() { return run_->clock; }
    Device& device() { return run_->device; }
    Random& random() { return run_->random; }
    PrefsStore& prefs() { return run_->prefs; }
    MainThreadQueue& mainThread() { return run_->mainThread; }

    // ---- state of this engine's run that crosses scenes, fresh when the engine starts ----
    // The player's input as the front ends hold it and the controls on screen give it.
    Input& input() { return input_; }
    // The run's one T (the vehicle kit's control mode, the game's choices...), made on
    // first use; another engine has its own.
    template <class T>
    T& state();

    // ---- frames ----
    // One frame of `dt` seconds of real time (none runs while in the background).
    void Step(float dt);
    std::uint64_t frameCount() const { return frameCount_; }

    // ---- time ----
    double time = 0;          // scaled
    double unscaledTime = 0;  // frames only
    double realTime = 0;      // including the time spent in the background
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float timeScale = 1;

    // ---- global settings that outlive scene loads ----
    int targetFrameRate = -1;
    int sleepTimeout = -2;  // SystemSetting, as phones report it before the game sets it
    int qualityLevel = 0;
    float listenerVolume = 1;

    // ---- application ----
    bool inBackground() const { return inBackground_; }
    void SetBackground(bool background);  // sends OnApplicationPause to every live script
    bool quitRequested = false;
    // The process dies: the run ends without sending any object its last messages.
    void Abandon() { abandoned_ = true; }
    std::vector<std::function<void(bool)>> pauseListeners;  // store flush and others

    // ---- objects ----
    GameObject* CreateObject(const std::string& name, GameObject* parent = nullptr);
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    void DontDestroyOnLoad(GameObject* object);
    // Every root of the active scene and the persistent objects.
    std::vector<GameObject*> Roots() const;
    GameObject* FindPath(const std::string& path) const;
    // The same roots without a copy: visit(GameObject*) for each, a root added on the way
    // included, so a reader walking the scene every frame allocates nothing.
    template <class F>
    void ForEachRoot(F&& visit) const;
    template <class F>
    void ForEachObject(F&& visit) const;
    // The first T in hierarchy order, active or not; null when there is none.
    template <class T>
    T* FindObjectOfType() const;

    // ---- scenes ----
    const std::vector<BuildEntry>& BuildList() const { return buildList_; }
    std::shared_ptr<AsyncOperation> LoadScene(const std::string& name);
    std::shared_ptr<AsyncOperation> LoadScene(int buildIndex);
    // Builds the scene now (the application start, tests).
    bool LoadSceneNow(int buildIndex);
    const Scene& activeScene() const { return *activeScene_; }
    // Loads a template from resources/ by path ("Prefabs/Environment").
    std::shared_ptr<AsyncOperation> LoadTemplate(const std::string& path);
    GameObject* Instantiate(const Blueprint& blueprint, GameObject* parent = nullptr);
    // Builds a blueprint's objects without activating them and reports every data
    // error; on success the objects are attached (to `parent`, else the active scene) and
    // activated when `activate` is set, otherwise thrown away (validation). `onChecked` runs
    // once the data is known good, just before the objects are attached.
    std::vector<std::string> Build(const Blueprint& blueprint, GameObject* parent, bool activate,
                                   std::vector<GameObject*>* roots = nullptr,
                                   const std::function<void()>& onChecked = {});
    // A data error that stops the run (a scene that does not load).
    const std::string& fatalError() const { return fatalError_; }
    const std::string& root() const { return settings_.root; }

    // ---- systems and services ----
    template <class S>
    S& GetSystem();
    void AddService(Service* service) { services_.push_back(service); }
    void RemoveService(Service* service);
    // The service clients of this run (see run_services.h); they go with the engine.
    RunServices& runServices() { return runServices_; }
    const RunServices& runServices() const { return runServices_; }

    Scheduler& scheduler() { return scheduler_; }

  private:
    friend class GameObject;
    friend class Behaviour;
    friend class Script;
    // While one lives, this engine is the current one.
    class Running {
      public:
        explicit Running(Engine& engine);
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

      private:
        Engine* previous_;
    };
    // One script in a frame pass: the pass's message of its class, and whether it is called
    // now (Script::RefreshLive). Null once the script has gone, until the end of the frame.
    struct PassEntry {
        Script* script;
        void (*message)(Script&);
        bool live;
    };
    void OnHierarchyChanged(GameObject* top);
    void QueueStart(Script* script);
    void AddComponentTo(GameObject* object, std::shared_ptr<Component> component);
    // Into the frame's lists, and out of them as it goes.
    void AddScript(Script* script);
    void DropScript(Script* script);
    // The frame pass `list` runs its scripts' `message` on those live now.
    static void RunPass(std::vector<PassEntry>& list);
    // The entry of `script` at `index` of `list`, if it is there.
    static PassEntry* EntryOf(std::vector<PassEntry>& list, std::uint32_t index,
                              const Script* script);
    void Release(std::shared_ptr<GameObject> object);
    void FinishPendingLoads();
    void SwapScene(int buildIndex, AsyncOperation& op);
    void Fatal(const std::vector<std::string>& errors);
    void CompleteOperation(AsyncOperation& op);
    void EndOfFrame();
    // Every root of `scene` goes, with its last messages; the objects are freed later.
    void DestroyRoots(const Scene& scene);
    // Frees what was destroyed since the last time.
    void FreeDestroyed();

    EngineSettings settings_;
    std::unique_ptr<RunState> ownRun_;  // when the settings name no run
    RunState* run_;
    std::vector<BuildEntry> buildList_;
    std::string buildListError_;
    std::unique_ptr<Scene> activeScene_;
    std::unique_ptr<Scene> persistentScene_;
    std::vector<Script*> scripts_;
    // The scripts whose class has an Update, a LateUpdate of its own, in the order they came.
    std::vector<PassEntry> updaters_;
    std::vector<PassEntry> lateUpdaters_;
    std::vector<Script*> startQueue_;
    std::vector<Script*> startBatch_;
    std::vector<std::shared_ptr<GameObject>> graveyard_;
    std::vector<std::shared_ptr<Component>> componentGraveyard_;
    bool scriptsDirty_ = false;
    struct PendingScene {
        int buildIndex;
        std::shared_ptr<AsyncOperation> op;
    };
    std::vector<PendingScene> pendingScenes_;
    struct PendingTemplate {
        std::string path;
        std::shared_ptr<AsyncOperation> op;
    };
    std::vector<PendingTemplate> pendingTemplates_;
    std::vector<std::pair<std::string, std::shared_ptr<const Blueprint>>> templates_;
    std::vector<std::pair<std::type_index, std::unique_ptr<System>>> systems_;
    std::vector<Service*> services_;
    RunServices runServices_;
    Input input_;
    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> states_;
    Scheduler scheduler_;
    std::uint64_t frameCount_ = 0;
    bool inBackground_ = false;
    bool abandoned_ = false;
    std::string fatalError_;
};

template <class S>
S& Engine::GetSystem() {
    for (auto& [type, system] : systems_)
        if (type == std::type_index(typeid(S))) return static_cast<S&>(*system);
    systems_.emplace_back(std::type_index(typeid(S)), std::make_unique<S>(*this));
    return static_cast<S&>(*systems_.back().second);
}

template <class T>
T& Engine::state() {
    for (auto& [type, held] : states_)
        if (type == std::type_index(typeid(T))) return *static_cast<T*>(held.get());
    auto made = std::make_shared<T>();
    T& kept = *made;
    states_.emplace_back(std::type_index(typeid(T)), std::move(made));
    return kept;
}

namespace detail {
template <class F>
void VisitTree(GameObject* object, F& visit) {
    visit(object);
    for (size_t i = 0; i < object->children().size(); ++i)
        VisitTree(object->children()[i].get(), visit);
}
}  // namespace detail

template <class F>
void Engine::ForEachRoot(F&& visit) const {
    for (const Scene* scene : {activeScene_.get(), persistentScene_.get()})
        for (size_t i = 0; i < scene->roots.size(); ++i)
            if (!scene->roots[i]->destroyed_) visit(scene->roots[i].get());
}

template <class F>
void Engine::ForEachObject(F&& visit) const {
    ForEachRoot([&visit](GameObject* root) { detail::VisitTree(root, visit); });
}

template <class T>
T* Engine::FindObjectOfType() const {
    T* found = nullptr;
    ForEachObject([&found](GameObject* object) {
        if (!found) found = object->GetComponent<T>();
    });
    return found;
}

// The static faces that game code reads like the engines it was designed for.
struct Time {
    static float deltaTime() { return Engine::Current().deltaTime; }
    static float unscaledDeltaTime() { return Engine::Current().unscaledDeltaTime; }
    static double time() { return Engine::Current().time; }
    static float timeScale() { return Engine::Current().timeScale; }
    static void SetTimeScale(float scale) { Engine::Current().timeScale = scale; }
};

struct SceneManager {
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name) {
        return Engine::Current().LoadScene(name);
    }
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex) {
        return Engine::Current().LoadScene(buildIndex);
    }
    // Loads finish at the start of the next frame either way.
    static void LoadScene(const std::string& name) { Engine::Current().LoadScene(name); }
    static int ActiveBuildIndex() { return Engine::Current().activeScene().buildIndex; }
};

struct Resources {
    static std::shared_ptr<AsyncOperation> LoadAsync(const std::string& path) {
        return Engine::Current().LoadTemplate(path);
    }
};

}  // namespace mobtown
