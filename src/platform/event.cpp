/*
 * Turns a JSON list of target, call and arg into bindings, then runs them when the event fires.
 * Loading has two passes: the first checks names and argument kinds and reports errors item by
 * item, and the deferred one resolves targets and object arguments. A rejected item keeps its
 * place in the list as an unresolved binding, which Invoke passes over.
 */
#include "platform/event.h"

#include "platform/object.h"

namespace mobtown {
namespace {

// Operations every object offers to bindings without a component.
constexpr const char* kObjectOps[] = {"SetActive"};

// Object arguments are only checked for shape here; `out` stays untouched until the deferred pass
// resolves the name. Int refuses 2.5, while Float also takes a whole number such as 2.
bool ReadArg(const Json& j, ArgKind kind, Arg& out) {
    switch (kind) {
        case ArgKind::Bool:
            if (!j.is_boolean()) return false;
            out = j.get<bool>();
            return true;
        case ArgKind::Int:
            if (!j.is_number_integer()) return false;
            out = j.get<int>();
            return true;
        case ArgKind::Float:
            if (!j.is_number()) return false;
            out = j.get<float>();
            return true;
        case ArgKind::Text:
            if (!j.is_string()) return false;
            out = j.get<std::string>();
            return true;
        case ArgKind::Object:
            return j.is_string() || j.is_null();
        case ArgKind::None:
            return false;
    }
    return false;
}

}  // namespace

// A stored argument wins over the fired value, and an operation without a parameter gets an empty
// one. Component targets that no longer resolve are skipped, and the remaining bindings still run.
void Event::Invoke(const Arg& value) const {
    for (const Binding& b : bindings_) {
        if (b.op) {
            Component* target = b.component.get();
            if (!target) continue;
            if (b.hasArg)
                b.op->invoke(target, b.arg);
            else if (b.op->arg == ArgKind::None)
                b.op->invoke(target, {});
            else
                b.op->invoke(target, value);
        } else if (GameObject* object = b.object.get()) {
            // Without a component operation the only call is SetActive, so a value that isn't a
            // bool does nothing.
            const bool* active = std::get_if<bool>(b.hasArg ? &b.arg : &value);
            if (active) object->SetActive(*active);
        }
    }
}

void Codec<Event>::Load(Event& v, const Json& j, LoadContext& ctx) {
    if (!j.is_array()) return ctx.Error("expected a list of {\"target\", \"call\", \"arg\"}");
    std::string at = ctx.Location();
    auto& bindings = v.MutableBindings();
    // Sized once up front: the deferred callbacks keep references to these elements, so the vector
    // must not grow or be reassigned before they run.
    bindings.assign(j.size(), Binding{});
    for (size_t i = 0; i < j.size(); ++i) {
        ctx.SetLocation(at + "[" + std::to_string(i) + "]");
        const Json& item = j[i];
        Binding& b = bindings[i];
        if (!item.is_object()) {
            ctx.Error("expected {\"target\", \"call\", \"arg\"}");
            continue;
        }
        bool ok = true;
        for (auto it = item.begin(); it != item.end(); ++it)
            if (it.key() != "target" && it.key() != "call" && it.key() != "arg") {
                ctx.Error("unknown key \"" + it.key() + "\"");
                ok = false;
            }
        if (!item.contains("target") || !item["target"].is_string() || !item.contains("call") ||
            !item["call"].is_string()) {
            ctx.Error("a binding needs a text \"target\" and a text \"call\"");
            continue;
        }
        // Skipped only after the loop, so each unknown key in the item is reported.
        if (!ok) continue;
        b.targetText = item["target"].get<std::string>();
        b.call = item["call"].get<std::string>();
        b.hasArg = item.contains("arg");
        // The last colon splits off the type: "Shop:Door:Button" looks up "Button", while text
        // without a colon names an object.
        size_t colon = b.targetText.rfind(':');
        ArgKind wanted;
        if (colon == std::string::npos) {
            bool known = false;
            for (const char* op : kObjectOps) known |= b.call == op;
            if (!known) {
                ctx.Error("objects have no operation \"" + b.call + "\"");
                continue;
            }
            wanted = ArgKind::Bool;
        } else {
            const TypeInfo* type = TypeRegistry::Find(b.targetText.substr(colon + 1));
            if (!type) {
                ctx.Error("unknown type \"" + b.targetText.substr(colon + 1) + "\"");
                continue;
            }
            b.op = type->FindOp(b.call);
            if (!b.op) {
                ctx.Error(type->name + " has no operation \"" + b.call + "\"");
                continue;
            }
            wanted = b.op->arg;
        }
        if (b.hasArg) {
            if (wanted == ArgKind::None) {
                ctx.Error(b.call + " takes no argument");
                continue;
            }
            if (!ReadArg(item["arg"], wanted, b.arg)) {
                ctx.Error(b.call + " takes " + std::string(ArgKindName(wanted)));
                continue;
            }
        } else if (wanted != ArgKind::None && wanted != v.Dynamic()) {
            // With no stored argument the event's own kind must match exactly; an Int event can't
            // drive a Float operation.
            ctx.Error(b.call + " takes " + std::string(ArgKindName(wanted)) +
                      " and this control passes " + ArgKindName(v.Dynamic()));
            continue;
        }
        ctx.Defer([&b, argJson = b.hasArg ? item["arg"] : Json()](LoadContext& c) {
            size_t colon = b.targetText.rfind(':');
            if (colon == std::string::npos) {
                b.object = ResolveObject(c, b.targetText);
            } else {
                // The first pass found this type, so the result is used unchecked.
                const TypeInfo* type = TypeRegistry::Find(b.targetText.substr(colon + 1));
                b.component = ResolveComponent(c, b.targetText, *type);
            }
            // A null argument becomes an empty reference.
            if (b.hasArg && b.op && b.op->arg == ArgKind::Object && argJson.is_string())
                b.arg = ObjRef(ResolveObject(c, argJson.get<std::string>()));
            else if (b.hasArg && b.op && b.op->arg == ArgKind::Object)
                b.arg = ObjRef();
        });
    }
    ctx.SetLocation(at);
}

}  // namespace mobtown
