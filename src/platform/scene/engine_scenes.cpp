// Scene and template loading: build list, asynchronous loads, building blueprints.
#include <unordered_map>

#include "platform/core/engine.h"
#include "platform/scene/scene_file.h"

namespace mobtown {

// Gathers the faults of the whole list before giving up, so one run shows them together, joined by
// newlines in `error`. `out` is replaced only when there are none: on failure the caller's list
// stays as it was.
bool ReadBuildList(const std::string& root, std::vector<BuildEntry>& out, std::string& error) {
    const std::string shown = "scenes/build.json";
    std::vector<std::string> errors;
    std::vector<BuildEntry> entries;
    std::string text;
    Json doc;
    if (ReadTextFile(root + "/" + shown, shown, text, errors) &&
        ParseJson(text, shown, doc, errors)) {
        // With the size held to 1, the presence of "scenes" also rules out any other key.
        if (!doc.is_object() || doc.size() != 1 || !doc.contains("scenes") ||
            !doc["scenes"].is_array())
            errors.push_back(shown +
                             ": top: expected {\"scenes\": [{\"name\": NAME, \"file\": FILE}...]}");
        else
            for (size_t i = 0; i < doc["scenes"].size(); ++i) {
                const Json& e = doc["scenes"][i];
                const std::string at = shown + ": scenes[" + std::to_string(i) + "]: ";
                if (!e.is_object() || e.size() != 2 || !e.contains("name") ||
                    !e["name"].is_string() || e["name"].get<std::string>().empty() ||
                    !e.contains("file") || !e["file"].is_string()) {
                    errors.push_back(at + "expected {\"name\": NAME, \"file\": FILE}");
                    continue;
                }
                BuildEntry entry{e["name"].get<std::string>(), e["file"].get<std::string>()};
                // A bad path does not stop the entry: it still joins `entries` below, so a later
                // scene of the same name is reported too.
                if (!IsContainedPath(entry.file))
                    errors.push_back(
                        Printable(at + "\"" + entry.file + "\" is not a file inside scenes/"));
                // Looks back only, so the first of a name draws no message. There is no early
                // stop: of three scenes with one name the second is reported once and the third
                // twice.
                for (const BuildEntry& before : entries)
                    if (before.name == entry.name)
                        errors.push_back(
                            Printable(at + "two scenes are named \"" + entry.name + "\""));
                entries.push_back(std::move(entry));
            }
    }
    error.clear();
    for (const std::string& e : errors) error += (error.empty() ? "" : "\n") + e;
    if (!errors.empty()) return false;
    out = std::move(entries);
    return true;
}

// Adds to `fatalError_` rather than replacing it, one error a line, so errors from an earlier call
// are kept.
void Engine::Fatal(const std::vector<std::string>& errors) {
    for (const std::string& e : errors) {
        log().Error(e);
        if (!fatalError_.empty()) fatalError_ += "\n";
        fatalError_ += e;
    }
}

// Turns the name into its index and leaves the rest to the overload below. An unknown name gives
// an operation already done with its error set; when the build list itself has an error, that is
// given instead, being the likelier cause.
std::shared_ptr<AsyncOperation> Engine::LoadScene(const std::string& name) {
    for (size_t i = 0; i < buildList_.size(); ++i)
        if (buildList_[i].name == name) return LoadScene(static_cast<int>(i));
    auto op = std::make_shared<AsyncOperation>();
    op->error = buildListError_.empty()
                    ? "Scene '" + name + "' couldn't be loaded because it is not in the build list"
                    : buildListError_;
    op->isDone = true;
    log().Error(op->error);
    return op;
}

// Only checks the index and queues the request; the swap waits for `FinishPendingLoads`. An index
// out of range is never queued: its operation comes back done, with an error.
std::shared_ptr<AsyncOperation> Engine::LoadScene(int buildIndex) {
    auto op = std::make_shared<AsyncOperation>();
    // The sign is tested first, since the cast would turn a negative index into a huge one.
    if (buildIndex < 0 || static_cast<size_t>(buildIndex) >= buildList_.size()) {
        op->error = buildListError_.empty() ? "Scene with build index " +
                                                  std::to_string(buildIndex) + " couldn't be loaded"
                                            : buildListError_;
        op->isDone = true;
        log().Error(op->error);
        return op;
    }
    pendingScenes_.push_back({buildIndex, op});
    return op;
}

// Loads without waiting for `FinishPendingLoads`, yet goes through `LoadScene` so a bad index is
// refused in the same way.
bool Engine::LoadSceneNow(int buildIndex) {
    Running running(*this);
    auto op = LoadScene(buildIndex);
    // Already done here means refused, and then nothing was queued for the `pop_back` below to
    // remove.
    if (op->isDone) return false;
    // Takes back the request `LoadScene` has just put at the end; requests queued earlier stay for
    // `FinishPendingLoads`.
    pendingScenes_.pop_back();
    SwapScene(buildIndex, *op);
    CompleteOperation(*op);
    return op->error.empty();
}

// The path is not looked at here: a bad one shows up as the operation's error once
// `FinishPendingLoads` gets to it.
std::shared_ptr<AsyncOperation> Engine::LoadTemplate(const std::string& path) {
    auto op = std::make_shared<AsyncOperation>();
    pendingTemplates_.push_back({path, op});
    return op;
}

// `isDone` is set before the waiters wake, so whoever runs next finds the operation finished. The
// caller must have set `error` or `blueprint` by then.
void Engine::CompleteOperation(AsyncOperation& op) {
    op.isDone = true;
    for (auto [slot, generation] : op.waiters_) scheduler_.WakeNow(slot, generation);
    op.waiters_.clear();
}

void Engine::FinishPendingLoads() {
    if (!pendingScenes_.empty()) {
        // The batch is taken out first because a swap sends the old scene's last messages: a load
        // asked for meanwhile joins the emptied list and waits for the next call, without
        // disturbing this loop.
        auto batch = std::move(pendingScenes_);
        pendingScenes_.clear();
        for (auto& pending : batch) {
            SwapScene(pending.buildIndex, *pending.op);
            CompleteOperation(*pending.op);
        }
    }
    // A template that does not load is the game's to handle (the request reports the
    // failure): its errors are logged and the run goes on.
    if (!pendingTemplates_.empty()) {
        auto batch = std::move(pendingTemplates_);
        pendingTemplates_.clear();
        for (auto& pending : batch) {
            AsyncOperation& op = *pending.op;
            // A template loaded before is shared, not read again. This also serves two requests
            // for one path in the same batch: the second finds what the first stored.
            for (auto& [path, blueprint] : templates_)
                if (path == pending.path) op.blueprint = blueprint;
            if (!op.blueprint) {
                ParseResult parsed = ParseTemplateFile(settings_.root, pending.path);
                std::vector<std::string> errors = parsed.errors;
                // A trial build without activation: it loads every field and resolves the
                // references, then lets the objects go. Only a template that passes is stored.
                if (parsed.blueprint) errors = Build(*parsed.blueprint, nullptr, false);
                if (errors.empty()) {
                    op.blueprint = parsed.blueprint;
                    templates_.emplace_back(pending.path, parsed.blueprint);
                } else {
                    for (const auto& e : errors) log().Error(e);
                    op.error = errors.front();
                }
            }
            CompleteOperation(op);
        }
    }
}

// On any error the active scene stays as it is, the operation gets the first error and `Fatal`
// gets all of them.
void Engine::SwapScene(int buildIndex, AsyncOperation& op) {
    const BuildEntry& entry = buildList_[buildIndex];
    ParseResult parsed = ParseSceneFile(settings_.root, entry.file, entry.name);
    if (!parsed.blueprint) {
        op.error = parsed.errors.front();
        Fatal(parsed.errors);
        return;
    }
    // Every field is checked before the old scene goes, so bad data never leaves a half
    // scene. The new scene is active before the old one goes, so whatever the old scene's
    // last messages create lands in a scene that lives on.
    std::vector<std::string> errors = Build(*parsed.blueprint, nullptr, true, nullptr, [&] {
        std::unique_ptr<Scene> old = std::move(activeScene_);
        activeScene_ = std::make_unique<Scene>();
        activeScene_->name = entry.name;
        activeScene_->file = "scenes/" + entry.file;
        activeScene_->buildIndex = buildIndex;
        // `old` still owns the scene during this call and frees it when the callback ends.
        DestroyRoots(*old);
    });
    if (!errors.empty()) {
        op.error = errors.front();
        Fatal(errors);
    }
}

// Works in phases: make the objects, load their components, resolve references, and only then
// attach anything. Errors in the fields therefore return before a scene or parent is touched. With
// `activate` false it stops after the check. An empty result means success.
std::vector<std::string> Engine::Build(const Blueprint& blueprint, GameObject* parent,
                                       bool activate, std::vector<GameObject*>* rootsOut,
                                       const std::function<void()>& onChecked) {
    LoadContext ctx(blueprint.file);
    std::vector<std::shared_ptr<GameObject>> roots;

    // Objects first, detached and silent, so references can point anywhere in the file.
    struct Pending {
        const ObjectSpec* plan;
        GameObject* parent;
        const std::string* parentPath;
    };
    std::vector<Pending> stack;
    struct Made {
        const ObjectSpec* plan;
        GameObject* object;
        const std::string* path;  // its key in `byPath`
    };
    std::vector<Made> made;
    made.reserve(blueprint.objectCount);
    // Every object by its path, so a reference costs the same however large the file.
    std::unordered_map<std::string, GameObject*> byPath;
    byPath.reserve(blueprint.objectCount);
    // The stack holds pointers to this empty path as the parent path of the roots, so it must
    // outlive the loop.
    const std::string top;
    // Pushed in reverse so that the stack gives them back in file order: of roots A and B, A comes
    // off first, and its whole subtree is made before B.
    for (auto it = blueprint.roots.rbegin(); it != blueprint.roots.rend(); ++it)
        stack.push_back({&*it, nullptr, &top});
    while (!stack.empty()) {
        Pending p = stack.back();
        stack.pop_back();
        auto object = std::make_shared<GameObject>(p.plan->name, *this);
        GameObject* raw = object.get();
        // Stays set until the whole blueprint is attached, and is cleared for all objects at the
        // end.
        raw->building_ = true;
        raw->tag_ = p.plan->tag;
        raw->activeSelf_ = p.plan->active;
        raw->localPosition = p.plan->position;
        raw->localEulerAngles = p.plan->rotation;
        if (p.parent) {
            // The parent owns the child through `children_`; the way back is a plain pointer.
            raw->parent_ = p.parent;
            p.parent->children_.push_back(std::move(object));
        } else {
            roots.push_back(std::move(object));
        }
        // Points at the key inside the map. Keys of an `unordered_map` stay put when it grows, so
        // `made` and the children's `parentPath` can hold the pointer.
        const std::string* path =
            &byPath.emplace(*p.parentPath + "/" + p.plan->name, raw).first->first;
        made.push_back({p.plan, raw, path});
        for (auto it = p.plan->children.rbegin(); it != p.plan->children.rend(); ++it)
            stack.push_back({&*it, raw, path});
    }
    ctx.findObject = [&roots, &byPath](const std::string& path) -> GameObject* {
        if (const auto it = byPath.find(path); it != byPath.end()) return it->second;
        // Not a path as the file spells its objects ("/A//B"): walk the tree.
        if (path.size() < 2 || path[0] != '/') return nullptr;
        // For "/A//B" the slash is at 2, so the root is "A" and `FindPath` is given "/B".
        size_t slash = path.find('/', 1);
        std::string rootName =
            path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
        for (auto& root : roots)
            if (root->name() == rootName)
                return slash == std::string::npos ? root.get()
                                                  : root->FindPath(path.substr(slash + 1));
        return nullptr;
    };
    // Then components and their fields.
    const TypeInfo& behaviour = Behaviour::StaticType();
    const TypeInfo& script = Script::StaticType();
    Json read;  // the fields of a component, when the blueprint does not hold them
    for (auto& [plan, object, path] : made) {
        ctx.SetLocation(*path);
        for (const ComponentSpec& cs : plan->components) {
            // May refer to `read`, which the next component overwrites, so it is good for this
            // turn of the loop only.
            const Json& fields = FieldsOf(blueprint, cs, read);
            auto component = cs.type->create();
            component->owner_ = object;
            if (cs.type->IsA(behaviour))
                static_cast<Behaviour*>(component.get())->enabled_ = cs.enabled;
            const LoadContext::Scope at(ctx, ':', cs.type->name, "");
            LoadFields(static_cast<Component*>(component.get()), *cs.type, fields, ctx);
            if (activate)
                LabelFields(static_cast<Component*>(component.get()), *cs.type, ctx.Location());
            object->components_.push_back(std::move(component));
        }
    }
    // Waits until every component exists, since a field may refer to an object or component
    // further on in the file.
    ctx.ResolveDeferred();
    // Leaving here drops `roots`, and with them every object made.
    if (ctx.Failed() || !activate) return ctx.Errors();
    // Must run before `activeScene_` is read below: `SwapScene` replaces the active scene in this
    // callback, and the new objects belong in the new one.
    if (onChecked) onChecked();

    Scene* scene = parent ? parent->scene_ : activeScene_.get();
    for (auto& [plan, object, path] : made) {
        object->scene_ = scene;
        object->persistent_ = parent && parent->persistent_;
        // Scripts are added in the order of `made`: parents before children, siblings as the file
        // lists them.
        for (auto& c : object->components_)
            if (c->Type().IsA(script)) AddScript(static_cast<Script*>(c.get()));
    }
    for (auto& root : roots) {
        if (rootsOut) rootsOut->push_back(root.get());
        if (parent) {
            root->parent_ = parent;
            parent->children_.push_back(root);
        } else {
            scene->roots.push_back(root);
        }
    }
    // Cleared on every object before the first `OnHierarchyChanged`, so no call meets a half of
    // the blueprint still marked as building.
    for (auto& [plan, object, path] : made) object->building_ = false;
    for (auto& root : roots) OnHierarchyChanged(root.get());
    return {};
}

// `Build` fills `roots` only after every check has passed, so a failed build gives null here. With
// several roots the first is returned, though all are placed.
GameObject* Engine::Instantiate(const Blueprint& blueprint, GameObject* parent) {
    Running running(*this);
    std::vector<GameObject*> roots;
    std::vector<std::string> errors = Build(blueprint, parent, true, &roots);
    for (const auto& e : errors) log().Error(e);
    return roots.empty() ? nullptr : roots.front();
}

}  // namespace mobtown
