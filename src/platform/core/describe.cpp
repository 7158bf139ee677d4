/*
 * Holds the run-time descriptions of types and the code that fills objects from JSON with them.
 * Types register by name; LoadFields looks up each JSON key in a type and its bases and calls that
 * field's loader. Work that has to wait for other objects is queued in the LoadContext, and
 * ResolveDeferred runs it later, with the Resolve functions turning paths into objects and
 * components. Problems are reported through the context or as a returned message, so loading goes
 * on past a bad value.
 */
#include "platform/core/describe.h"

#include <cstdio>
#include <map>

#include "platform/core/object.h"
#include "platform/core/utf8.h"

namespace mobtown {

std::string ShortNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Valid characters are copied whole, while control codes, 0x7F and bytes that are not valid UTF-8
// become hex escapes: a newline turns into \x0A. After a bad byte the scan moves on by just that
// byte, so a good character right behind it survives.
std::string Printable(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const CodePoint point = NextCodePoint(text, i);
        if (point.valid && point.value >= 0x20 && point.value != 0x7F) {
            out.append(text.substr(i, point.length));
            i += point.length;
        } else {
            const auto byte = static_cast<unsigned char>(text[i]);
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
            ++i;
        }
    }
    return out;
}

// A null pointer gives the kind None, so a Value of kind Object has an object behind it. The
// overload for components does the same.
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

ArgKind KindOf(const Arg& arg) {
    // The cases are positions in the Arg variant, so reordering its alternatives means changing
    // these numbers too.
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
        // The queue is moved out first, because a resolver may add to it while the batch runs;
        // growing the vector being walked would break the loop. What gets added waits for the next
        // round.
        auto batch = std::move(deferred_);
        const std::string locations = std::move(deferredAt_);
        deferred_.clear();
        deferredAt_.clear();
        for (auto& [at, length, textLength, resolve, resolveText] : batch) {
            // All locations share one string, and each entry holds its offset and lengths. Putting
            // the entry's location back makes errors name the place where the work was deferred,
            // not where loading ended.
            location_.assign(locations, at, length);
            if (resolve) {
                resolve(*this);
                continue;
            }
            // The text of an entry lies directly behind its location: with at 10 and length 5 it
            // starts at 15.
            text_.assign(locations, at + length, textLength);
            resolveText(*this, text_);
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

// Takes "PATH:Type" and gives null after reporting an error if any step fails. The type is checked
// against the wanted one before the object is looked up, and the search on the object uses the
// type named in the text, which may be derived from the wanted one.
Component* ResolveComponent(LoadContext& ctx, const std::string& text, const TypeInfo& wanted) {
    // The last colon splits the text, so a path may hold colons itself: "A:B:Door" is the type
    // Door at "A:B".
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

// Compares addresses, not names, so a type must be described by a single TypeInfo object. A type
// counts as its own kind.
bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

// Searches from the type itself up to its bases, so a field of a derived type hides one of the
// same name further up.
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
// Holds pointers, not copies: a registered TypeInfo has to outlive its use through the registry.
struct RegistryState {
    std::map<std::string, const TypeInfo*> byName;
    std::vector<const TypeInfo*> all;
};
RegistryState& Registry() {
    // Made on first use, so types can register during static initialisation whatever the order of
    // the source files.
    static RegistryState state;
    return state;
}
}  // namespace

bool TypeRegistry::Add(const TypeInfo& type) {
    RegistryState& r = Registry();
    // The first type under a name stays; a second one is ignored, and the result is true all the
    // same.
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

const char* ReadInt(const Json& j, int& out) {
    if (!j.is_number_integer()) return "expected a whole number";
    constexpr auto kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
    // Unsigned values are compared as unsigned, because one above the signed 64-bit range could
    // wrap to a negative number and pass the check.
    if (j.is_number_unsigned() ? j.get<std::uint64_t>() > static_cast<std::uint64_t>(kMax)
                               : j.get<std::int64_t>() < kMin || j.get<std::int64_t>() > kMax)
        return "whole number out of the 32-bit range";
    out = j.get<int>();
    return nullptr;
}

const char* ReadFloat(const Json& j, float& out) {
    if (!j.is_number()) return "expected a number";
    double d = j.get<double>();
    constexpr double kMax = std::numeric_limits<float>::max();
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    if (!(d >= -kMax && d <= kMax)) return "number out of the 32-bit float range";
    out = static_cast<float>(d);
    return nullptr;
}

const char* ReadVec3(const Json& j, Vec3& out) {
    if (!j.is_array() || j.size() != 3) return "expected [x, y, z]";
    // Read into a local array first, so a bad third number does not leave a half-changed vector.
    float xyz[3];
    for (size_t i = 0; i < 3; ++i)
        if (const char* error = ReadFloat(j[i], xyz[i]))
            return j[i].is_number() ? error : "expected [x, y, z]";
    out = {xyz[0], xyz[1], xyz[2]};
    return nullptr;
}

// Goes by the keys present in the JSON, so fields it does not mention keep their values. A key
// that cannot be loaded is reported and the remaining ones are still read.
void LoadFields(void* self, const TypeInfo& type, const Json& json, LoadContext& ctx) {
    for (auto it = json.begin(); it != json.end(); ++it) {
        const std::string& key = it.key();
        const FieldInfo* field = type.FindField(key);
        if (field && field->load) {
            auto at = ctx.Field(key);
            field->load(self, it.value(), ctx);
            continue;
        }
        const std::string quoted = "\"" + key + "\"";
        if (!field)
            ctx.Error(type.FindOp(key) ? quoted + " is an operation, not a field"
                                       : "unknown field " + quoted);
        else if (field->isStatic)
            ctx.Error(quoted + " is a class-level field, which scene files cannot set");
        else
            ctx.Error(quoted + " is read-only");
    }
    // Queued behind whatever the fields above deferred, so the check sees their references filled
    // in. Both self and type are held by address and must live until ResolveDeferred has run.
    if (type.faults)
        ctx.Defer([self, &type](LoadContext& c) {
            for (const std::string& fault : type.faults(self)) c.Error(fault);
        });
}

// Gives each instance field that takes a label its full place, bases included: location "Door" and
// field "speed" make "Door.speed".
void LabelFields(void* self, const TypeInfo& type, const std::string& location) {
    for (const TypeInfo* t = &type; t; t = t->base)
        for (const FieldInfo& f : t->fields)
            if (f.label && !f.isStatic) f.label(self, location + "." + f.name);
}

}  // namespace mobtown
