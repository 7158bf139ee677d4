/*
 * Turns scene data into bindings and calls them. Loading checks each entry's keys, operation and
 * argument kind at once, but leaves object and component lookups to a deferred step, since the
 * targets may not exist yet. Invoke then walks the bindings in order, giving each operation its
 * written argument or the control's value. Listeners added at run time join the same list.
 */
#include "platform/ui/event.h"

#include <optional>

#include "platform/core/describe.h"
#include "platform/core/object.h"

namespace mobtown {
namespace {

// The operation every object offers to bindings without a component: SetActive(bool).
constexpr const char* kObjectOp = "SetActive";

// Reads the argument written in a binding; empty, or why it does not suit `call`.
std::string ReadArg(const Json& j, const std::string& call, ArgKind kind, Arg& out) {
    const std::string wrong = call + " takes " + ArgKindName(kind);
    switch (kind) {
        // A written argument is an error here, even null, since the caller comes here only when
        // the "arg" key is present.
        case ArgKind::None:
            return wrong;
        case ArgKind::Bool:
            if (!j.is_boolean()) return wrong;
            out = j.get<bool>();
            return {};
        case ArgKind::Int: {
            int number = 0;
            if (!j.is_number_integer()) return wrong;
            if (const char* error = ReadInt(j, number)) return error;
            out = number;
            return {};
        }
        // Whole numbers pass too, so 1 is accepted as 1.0, whereas the Int case refuses 1.0.
        case ArgKind::Float: {
            float number = 0;
            if (!j.is_number()) return wrong;
            if (const char* error = ReadFloat(j, number)) return error;
            out = number;
            return {};
        }
        case ArgKind::Text:
            if (!j.is_string()) return wrong;
            out = j.get<std::string>();
            return {};
        case ArgKind::Object:
            if (!j.is_string() && !j.is_null()) return call + " takes an object path or null";
            out = ObjRef();  // the path resolves once every object exists
            return {};
    }
    return wrong;
}

void LoadBinding(Binding& b, const Json& item, ArgKind dynamic, LoadContext& ctx) {
    if (!item.is_object()) return ctx.Error("expected {\"target\", \"call\", \"arg\"}");
    bool known = true;
    for (auto it = item.begin(); it != item.end(); ++it)
        if (it.key() != "target" && it.key() != "call" && it.key() != "arg") {
            ctx.Error("unknown key \"" + it.key() + "\"");
            known = false;
        }
    if (!item.contains("target") || !item["target"].is_string() || !item.contains("call") ||
        !item["call"].is_string())
        return ctx.Error("a binding needs a text \"target\" and a text \"call\"");
    // Checked this late so that one load reports the unknown keys and a missing target or call
    // together.
    if (!known) return;
    b.targetText = item["target"].get<std::string>();
    b.call = item["call"].get<std::string>();

    // The last colon splits path from type, so "/A:B/C:Look" gives the type Look; without a colon
    // the target is the object itself.
    const size_t colon = b.targetText.rfind(':');
    const TypeInfo* type = nullptr;
    ArgKind wanted = ArgKind::Bool;  // SetActive's
    if (colon == std::string::npos) {
        if (b.call != kObjectOp) return ctx.Error("objects have no operation \"" + b.call + "\"");
    } else {
        const std::string typeName = b.targetText.substr(colon + 1);
        type = TypeRegistry::Find(typeName);
        if (!type || !type->isComponent)
            return ctx.Error("unknown component type \"" + typeName + "\"");
        b.op = type->FindOp(b.call);
        if (!b.op) return ctx.Error(type->name + " has no operation \"" + b.call + "\"");
        wanted = b.op->arg;
    }

    std::optional<std::string> objectArg;
    b.hasArg = item.contains("arg");
    if (b.hasArg) {
        const Json& arg = item["arg"];
        std::string error = ReadArg(arg, b.call, wanted, b.arg);
        if (!error.empty()) return ctx.Error(error);
        if (wanted == ArgKind::Object && arg.is_string()) objectArg = arg.get<std::string>();
    } else if (wanted != ArgKind::None && wanted != dynamic) {
        return ctx.Error(b.call + " takes " + ArgKindName(wanted) + " and this control passes " +
                         ArgKindName(dynamic));
    }
    // Holds b by reference, so the binding must stay at its address until the deferred step has
    // run; objectArg is copied because it is a local.
    ctx.Defer([&b, type, objectArg](LoadContext& c) {
        if (type)
            b.component = ResolveComponent(c, b.targetText, *type);
        else
            b.object = ResolveObject(c, b.targetText);
        if (objectArg) b.arg = ObjRef(ResolveObject(c, *objectArg));
    });
}

}  // namespace

void Event::Invoke(const Arg& value) const {
    // An operation may add bindings to this very event (a handler subscribing another):
    // those wait for the next invocation, and each call works on its own copy.
    const size_t count = bindings_.size();
    // The second bound covers an operation that shortens the list while it is being walked.
    for (size_t i = 0; i < count && i < bindings_.size(); ++i) {
        const Binding b = bindings_[i];
        if (b.op) {
            // Without an argument of its own (b.arg is then empty) a binding passes the
            // control's value to operations that take one.
            if (Component* target = b.component.get())
                b.op->invoke(target, b.hasArg || b.op->arg == ArgKind::None ? b.arg : value);
        } else if (GameObject* object = b.object.get()) {
            // A value that is not a bool gives null here, and the object is left as it is.
            const bool* active = std::get_if<bool>(b.hasArg ? &b.arg : &value);
            if (active) object->SetActive(*active);
        }
    }
}

// hasArg stays false, which is what makes Invoke pass the control's value. An operation the type
// lacks is logged and nothing is subscribed.
void Event::AddListener(Component& target, const std::string& operation) {
    Binding binding;
    binding.component = Ref<Component>(&target);
    binding.targetText = target.gameObject()->Path() + ":" + target.Type().name;
    binding.call = operation;
    binding.op = target.Type().FindOp(operation);
    if (!binding.op) {
        LogRunningError(binding.targetText + " has no operation \"" + operation +
                        "\" to subscribe");
        return;
    }
    bindings_.push_back(std::move(binding));
}

void Codec<Event>::Load(Event& v, const Json& j, LoadContext& ctx) {
    if (!j.is_array()) return ctx.Error("expected a list of {\"target\", \"call\", \"arg\"}");
    auto& bindings = v.MutableBindings();
    // Sized in one go and not grown in the loop, because each deferred step keeps a reference to
    // its element and growth could move them. Earlier bindings are dropped.
    bindings.assign(j.size(), Binding{});
    for (size_t i = 0; i < j.size(); ++i) {
        auto at = ctx.Index(i);
        LoadBinding(bindings[i], j[i], v.Dynamic(), ctx);
    }
}

}  // namespace mobtown
