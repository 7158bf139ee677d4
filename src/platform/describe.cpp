/*
 * Keeps the registry of described classes and uses it to fill objects from JSON scene data.
 * LoadFields matches each key to a field and hands the value to that field's loader. References to
 * objects and components are written as text paths and are looked up through the load context,
 * whose deferred steps run in ResolveDeferred. The context's location is shared by all these
 * steps, so code that changes it sets it again before errors are reported.
 */
#include "platform/describe.h"

#include <algorithm>
#include <map>

#include "platform/object.h"

namespace mobtown {

// A null pointer reads as Kind::None, so a value of Kind::Object has a non-null object.
Value Value::Of(GameObject* o) {
    Value v;
    v.kind = o ? Kind::Object : Kind::None;
    v.object = o;
    return v;
}

Value Value::Of(Component* c) {
    Value v;
    v.kind = c ? Kind::Component : Kind::None;
    v.component = c;
    return v;
}

const char* ArgKindName(ArgKind kind) {
    switch (kind) {
        case ArgKind::None:
            return "no argument";
        case ArgKind::Bool:
            return "a boolean";
        case ArgKind::Int:
            return "a whole number";
        case ArgKind::Float:
            return "a number";
        case ArgKind::Text:
            return "a text";
        case ArgKind::Object:
            return "an object";
    }
    return "?";
}

// The cases follow the order of the alternatives in Arg; reordering the variant means changing
// them too.
ArgKind KindOf(const Arg& arg) {
    switch (arg.index()) {
        case 1:
            return ArgKind::Bool;
        case 2:
            return ArgKind::Int;
        case 3:
            return ArgKind::Float;
        case 4:
            return ArgKind::Text;
        case 5:
            return ArgKind::Object;
        default:
            return ArgKind::None;
    }
}

void LoadContext::ResolveDeferred() {
    // Resolving may defer more (nested records); run until none is left.
    while (!deferred_.empty()) {
        // Taken out as a batch because a resolve step may append to deferred_, which would
        // invalidate the loop's iterators.
        auto batch = std::move(deferred_);
        deferred_.clear();
        for (auto& [location, resolve] : batch) {
            // Puts back the place where the reference was met, so an error names that place and
            // not wherever loading ended.
            location_ = location;
            resolve(*this);
        }
    }
}

GameObject* ResolveObject(LoadContext& ctx, const std::string& path) {
    GameObject* found = ctx.findObject ? ctx.findObject(path) : nullptr;
    if (!found) ctx.Error("no object at \"" + path + "\"");
    return found;
}

void ResolveObjectInto(LoadContext& ctx, const std::string& path, ObjRef& into) {
    into = ResolveObject(ctx, path);
}

Component* ResolveComponent(LoadContext& ctx, const std::string& text, const TypeInfo& wanted) {
    // The last colon splits the text, so the path may contain colons itself: "A:B:Door" is type
    // "Door" on the object at "A:B".
    size_t colon = text.rfind(':');
    if (colon == std::string::npos) {
        ctx.Error("expected \"PATH:" + wanted.name + "\", got \"" + text + "\"");
        return nullptr;
    }
    std::string typeName = text.substr(colon + 1);
    const TypeInfo* type = TypeRegistry::Find(typeName);
    if (!type) {
        ctx.Error("unknown type \"" + typeName + "\"");
        return nullptr;
    }
    // The named type may be the wanted one or a class derived from it; the lookup below then asks
    // for the named type.
    if (!type->IsA(wanted)) {
        ctx.Error("\"" + typeName + "\" is not a " + wanted.name);
        return nullptr;
    }
    GameObject* object = ResolveObject(ctx, text.substr(0, colon));
    if (!object) return nullptr;
    Component* component = object->GetComponent(*type);
    if (!component) ctx.Error("no " + typeName + " on \"" + text.substr(0, colon) + "\"");
    return component;
}

// Compares addresses, not names, so a class must be represented by one single TypeInfo object.
bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

// Searches the class itself before its bases, so a field hides one of the same name further up.
const FieldInfo* TypeInfo::FindField(const std::string& field) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const FieldInfo& f : t->fields)
            if (f.name == field) return &f;
    return nullptr;
}

const OpInfo* TypeInfo::FindOp(const std::string& op) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const OpInfo& o : t->ops)
            if (o.name == op) return &o;
    return nullptr;
}

namespace {
struct RegistryState {
    std::map<std::string, const TypeInfo*> byName;
    std::vector<const TypeInfo*> all;
};
RegistryState& Registry() {
    // Built on first use, so a type can register itself during static initialisation, whatever
    // order the source files are initialised in.
    static RegistryState state;
    return state;
}
}  // namespace

// Stores the address, so the TypeInfo must outlive the registry's use. With a duplicate name the
// first type stays, the second is left out of both collections, and the result is still true.
bool TypeRegistry::Add(const TypeInfo& type) {
    RegistryState& r = Registry();
    if (r.byName.emplace(type.name, &type).second) r.all.push_back(&type);
    return true;
}

const TypeInfo* TypeRegistry::Find(const std::string& name) {
    auto it = Registry().byName.find(name);
    return it == Registry().byName.end() ? nullptr : it->second;
}

const std::vector<const TypeInfo*>& TypeRegistry::All() {
    return Registry().all;
}

void TypeRegistry::ResetStatics() {
    for (const TypeInfo* type : Registry().all)
        for (const FieldInfo& f : type->fields)
            if (f.reset) f.reset();
}

// On a wrong shape v keeps the value it had. Whole numbers are accepted as well: [1, 2.5, 0]
// loads.
void Codec<Vec3>::Load(Vec3& v, const Json& j, LoadContext& ctx) {
    if (!j.is_array() || j.size() != 3 ||
        !std::all_of(j.begin(), j.end(), [](const Json& e) { return e.is_number(); }))
        return ctx.Error("expected [x, y, z]");
    v = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

void LoadFields(void* self, const TypeInfo& type, const Json& json, LoadContext& ctx,
                const std::vector<std::string>& skip) {
    // A copy, since the location changes for each key: at "Door", the key "speed" loads under
    // "Door.speed". It is restored at the end so that a caller loading a nested record finds its
    // own place again.
    std::string at = ctx.Location();
    // Expects a JSON object, because key() throws for the elements of an array. Fields the object
    // does not mention keep their values.
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (std::find(skip.begin(), skip.end(), it.key()) != skip.end()) continue;
        ctx.SetLocation(at + "." + it.key());
        const FieldInfo* field = type.FindField(it.key());
        if (!field) {
            ctx.SetLocation(at);
            ctx.Error("unknown field \"" + it.key() + "\" of " + type.name);
        } else if (field->isStatic || !field->load) {
            ctx.SetLocation(at);
            ctx.Error("field \"" + it.key() + "\" of " + type.name + " is not set from scene data");
        } else {
            field->load(self, it.value(), ctx);
        }
    }
    ctx.SetLocation(at);
}

}  // namespace mobtown
