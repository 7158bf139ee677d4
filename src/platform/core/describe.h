#pragma once
// How a class's `Describe` declares its fields and operations, and how field values are
// read from scene data: the scene loader, `validate` and the scenario runner all read
// classes through it. Each field names its member once:
//     MOBTOWN_FIELD(d, Gm);               // d.Field("Gm", &Self::Gm)
//     MOBTOWN_OP(d, ChangeControl);       // d.Op("ChangeControl", &Self::ChangeControl)
#include <charconv>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/core/component_memory.h"
#include "platform/core/list.h"
#include "platform/core/log.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/type_info.h"

namespace mobtown {

// Collects the errors of one file and the references to resolve once every object
// of the file exists.
class LoadContext {
  public:
    explicit LoadContext(std::string file) : file_(std::move(file)) {}
    const std::string& File() const { return file_; }
    const std::string& Location() const { return location_; }
    void SetLocation(std::string_view location) { location_.assign(location); }

    // Extends the location while it lives ("Levels" -> "Levels[3]", "X:Type" ->
    // "X:Type.field"), reusing one buffer so a sound file builds no message texts.
    class Scope {
      public:
        Scope(LoadContext& ctx, char open, std::string_view part, const char* close)
            : ctx_(ctx), length_(ctx.location_.size()) {
            ctx.location_ += open;
            ctx.location_ += part;
            ctx.location_ += close;
        }
        ~Scope() { ctx_.location_.resize(length_); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        LoadContext& ctx_;
        size_t length_;
    };
    [[nodiscard]] Scope Field(std::string_view name) { return Scope(*this, '.', name, ""); }
    [[nodiscard]] Scope Index(size_t index) {
        char digits[24];
        const char* end = std::to_chars(digits, digits + sizeof digits, index).ptr;
        return Scope(*this, '[', std::string_view(digits, static_cast<size_t>(end - digits)), "]");
    }
    void Error(const std::string& message) {
        errors_.push_back(Printable(file_ + ": " + location_ + ": " + message));
    }
    const std::vector<std::string>& Errors() const { return errors_; }
    bool Failed() const { return !errors_.empty(); }

    // Runs `resolve` after every object of the file exists, with this location.
    void Defer(std::function<void(LoadContext&)> resolve) {
        deferred_.push_back({deferredAt_.size(), location_.size(), 0, std::move(resolve), {}});
        deferredAt_ += location_;
    }
    // The same, for `resolve` of a text of the file (a path), which the context keeps: a
    // reference holds no text of its own until then.
    void DeferWith(std::string_view text,
                   std::function<void(LoadContext&, const std::string& text)> resolve) {
        deferred_.push_back(
            {deferredAt_.size(), location_.size(), text.size(), {}, std::move(resolve)});
        deferredAt_ += location_;
        deferredAt_ += text;
    }
    void ResolveDeferred();

    // Finds an object by absolute path among the file's objects (set by the loader).
    std::function<GameObject*(const std::string& path)> findObject;

  private:
    std::string file_;
    std::string location_;
    std::vector<std::string> errors_;
    struct Deferred {
        size_t at, length, textLength;              // its location, then its text, in `deferredAt_`
        std::function<void(LoadContext&)> resolve;  // or
        std::function<void(LoadContext&, const std::string& text)> resolveText;
    };
    std::vector<Deferred> deferred_;
    std::string deferredAt_;  // the locations and texts of `deferred_`, one after another
    std::string text_;        // the text of the one resolving
};

// Resolves "PATH" to an object, or "PATH:Type" to a component of Type (or a subclass).
GameObject* ResolveObject(LoadContext& ctx, const std::string& path);
void ResolveObjectInto(LoadContext& ctx, const std::string& path, ObjRef& into);
Component* ResolveComponent(LoadContext& ctx, const std::string& text, const TypeInfo& wanted);

// ---- Field codecs: how each kind of field value is read from scene data and shown ----

// Loads the fields named in `json` (an object) into `self`, an instance of `type`.
void LoadFields(void* self, const TypeInfo& type, const Json& json, LoadContext& ctx);
// Names every list of `self` (in records too) after its place, `location.Field[i]...`, so
// an index outside it says which list it was.
void LabelFields(void* self, const TypeInfo& type, const std::string& location);

// A number as an error message shows it: 0.5, 200, 1e+06.
std::string ShortNumber(double value);

// Checked reads of numbers from scene data: null, or why the value does not fit.
const char* ReadInt(const Json& j, int& out);
const char* ReadFloat(const Json& j, float& out);
const char* ReadVec3(const Json& j, Vec3& out);

template <class T>
concept Labelled = requires(T& v, const std::string& location) {
    Codec<T>::Label(v, location);
};

template <>
struct Codec<bool> {
    static void Load(bool& v, const Json& j, LoadContext& ctx) {
        if (!j.is_boolean()) return ctx.Error("expected true or false");
        v = j.get<bool>();
    }
    static Value Read(const bool& v) { return Value::Of(v); }
};

template <>
struct Codec<int> {
    static void Load(int& v, const Json& j, LoadContext& ctx) {
        if (const char* error = ReadInt(j, v)) ctx.Error(error);
    }
    static Value Read(const int& v) { return Value::Of(v); }
};

template <>
struct Codec<float> {
    static void Load(float& v, const Json& j, LoadContext& ctx) {
        if (const char* error = ReadFloat(j, v)) ctx.Error(error);
    }
    static Value Read(const float& v) { return Value::Of(v); }
};

template <>
struct Codec<std::string> {
    static void Load(std::string& v, const Json& j, LoadContext& ctx) {
        if (!j.is_string()) return ctx.Error("expected a text");
        v = j.get<std::string>();
    }
    static Value Read(const std::string& v) { return Value::Of(v); }
};

template <>
struct Codec<Vec3> {
    static void Load(Vec3& v, const Json& j, LoadContext& ctx) {
        if (const char* error = ReadVec3(j, v)) ctx.Error(error);
    }
    static Value Read(const Vec3& v) { return Value::Of(v); }
};

template <>
struct Codec<ObjRef> {
    static void Load(ObjRef& v, const Json& j, LoadContext& ctx) {
        if (j.is_null()) return v.reset();
        if (!j.is_string()) return ctx.Error("expected an object path or null");
        ctx.DeferWith(
            j.get_ref<const std::string&>(),
            [&v](LoadContext& c, const std::string& path) { ResolveObjectInto(c, path, v); });
    }
    static Value Read(const ObjRef& v) { return Value::Of(v.get()); }
};

template <class T>
struct Codec<Ref<T>, std::enable_if_t<!std::is_same_v<T, GameObject>>> {
    static void Load(Ref<T>& v, const Json& j, LoadContext& ctx) {
        if (j.is_null()) return v.reset();
        if (!j.is_string())
            return ctx.Error("expected \"PATH:" + T::StaticType().name + "\" or null");
        ctx.DeferWith(j.get_ref<const std::string&>(),
                      [&v](LoadContext& c, const std::string& text) {
                          v = static_cast<T*>(ResolveComponent(c, text, T::StaticType()));
                      });
    }
    static Value Read(const Ref<T>& v) { return Value::Of(static_cast<Component*>(v.get())); }
};

template <class T>
struct Codec<List<T>> {
    static void Load(List<T>& v, const Json& j, LoadContext& ctx) {
        if (!j.is_array()) return ctx.Error("expected a list");
        v.items.assign(j.size(), T{});
        for (size_t i = 0; i < j.size(); ++i) {
            auto at = ctx.Index(i);
            Codec<T>::Load(v.items[i], j[i], ctx);
        }
    }
    static void Label(List<T>& v, const std::string& location) {
        v.SetField(location);
        if constexpr (Labelled<T>)
            for (size_t i = 0; i < v.items.size(); ++i)
                Codec<T>::Label(v.items[i], location + "[" + std::to_string(i) + "]");
    }
    static Value Read(const List<T>& v) {
        Value out;
        out.kind = Value::Kind::List;
        out.size = v.items.size();
        out.element = [&v](size_t i) { return Codec<T>::Read(v.items[i]); };
        return out;
    }
};

// A record: a plain struct with its own `Describe`, written as a JSON object.
template <class T>
struct Codec<T, std::enable_if_t<Described<T> && !std::is_base_of_v<Component, T>>> {
    static void Load(T& v, const Json& j, LoadContext& ctx) {
        if (!j.is_object())
            return ctx.Error("expected an object with the fields of " + T::StaticType().name);
        LoadFields(&v, T::StaticType(), j, ctx);
    }
    static void Label(T& v, const std::string& location) {
        LabelFields(&v, T::StaticType(), location);
    }
    static Value Read(const T& v) {
        Value out;
        out.kind = Value::Kind::Record;
        out.record = const_cast<T*>(&v);
        out.recordType = &T::StaticType();
        return out;
    }
};

// ---- Describer: what a class's `Describe` is written with ----

template <class T>
T* SelfAs(void* self) {
    if constexpr (std::is_base_of_v<Component, T>)
        return static_cast<T*>(static_cast<Component*>(self));
    else
        return static_cast<T*>(self);
}

template <class A>
constexpr ArgKind ArgKindOf() {
    if constexpr (std::is_same_v<A, bool>)
        return ArgKind::Bool;
    else if constexpr (std::is_same_v<A, int>)
        return ArgKind::Int;
    else if constexpr (std::is_same_v<A, float>)
        return ArgKind::Float;
    else if constexpr (std::is_same_v<A, std::string>)
        return ArgKind::Text;
    else
        return ArgKind::Object;
}

template <class T>
class Describer {
  public:
    using Self = T;  // the class being described, for the MOBTOWN_FIELD family
    explicit Describer(TypeInfo& type) : type_(type) {}

    template <class F>
    void Field(const char* name, F T::*member) {
        FieldInfo f;
        f.name = name;
        f.load = [member](void* self, const Json& j, LoadContext& ctx) {
            Codec<F>::Load(SelfAs<T>(self)->*member, j, ctx);
        };
        f.read = [member](void* self) { return Codec<F>::Read(SelfAs<T>(self)->*member); };
        if constexpr (Labelled<F>)
            f.label = [member](void* self, const std::string& location) {
                Codec<F>::Label(SelfAs<T>(self)->*member, location);
            };
        type_.fields.push_back(std::move(f));
    }

    // A whole number that scene data must give within [min, max].
    void Field(const char* name, int T::*member, int min, int max) {
        Field(name, member);
        type_.fields.back().load = [member, min, max](void* self, const Json& j, LoadContext& ctx) {
            int value = 0;
            if (const char* error = ReadInt(j, value)) return ctx.Error(error);
            if (value < min || value > max)
                return ctx.Error("expected a whole number from " + std::to_string(min) + " to " +
                                 std::to_string(max) + ", not " + std::to_string(value));
            SelfAs<T>(self)->*member = value;
        };
    }

    // A number that scene data must give within [min, max].
    void Field(const char* name, float T::*member, float min, float max) {
        Field(name, member);
        type_.fields.back().load = [member, min, max](void* self, const Json& j, LoadContext& ctx) {
            float value = 0;
            if (const char* error = ReadFloat(j, value)) return ctx.Error(error);
            if (!(value >= min && value <= max))
                return ctx.Error("expected a number from " + ShortNumber(min) + " to " +
                                 ShortNumber(max) + ", not " + ShortNumber(value));
            SelfAs<T>(self)->*member = value;
        };
    }

    // What is wrong with an instance as a whole once its scene is built (a network whose
    // parts do not join up): each fault becomes an error of the file.
    void Faults(std::vector<std::string> (T::*faults)() const) {
        type_.faults = [faults](const void* self) {
            return (SelfAs<T>(const_cast<void*>(self))->*faults)();
        };
    }

    // A value the runner can read but scene data does not set.
    template <class Getter>
    void ReadOnly(const char* name, Getter getter) {
        FieldInfo f;
        f.name = name;
        f.read = [getter](void* self) { return Value::Of(getter(*SelfAs<T>(self))); };
        type_.fields.push_back(std::move(f));
    }

    // A member the runner can read whole (a list, a record) that scene data does not set.
    template <class F>
    void ReadOnlyMember(const char* name, F T::*member) {
        FieldInfo f;
        f.name = name;
        f.read = [member](void* self) { return Codec<F>::Read(SelfAs<T>(self)->*member); };
        type_.fields.push_back(std::move(f));
    }

    // A field that the run holds rather than one object (each engine its own, fresh when
    // it starts), found in the engine by `at` (`F& at(Engine&)`); the runner reads it, and
    // sets plain values, as a class-level field of this class.
    template <class At>
    void RunField(const char* name, At at) {
        using F = std::remove_reference_t<decltype(at(std::declval<Engine&>()))>;
        FieldInfo f;
        f.name = name;
        f.isStatic = true;
        f.read = [at](void* run) { return Codec<F>::Read(at(*static_cast<Engine*>(run))); };
        if constexpr (std::is_same_v<F, bool> || std::is_same_v<F, int> ||
                      std::is_same_v<F, float> || std::is_same_v<F, std::string>)
            f.assign = [at](void* run, const Arg& arg) {
                const F* value = std::get_if<F>(&arg);
                if (value) at(*static_cast<Engine*>(run)) = *value;
                return value != nullptr;
            };
        type_.fields.push_back(std::move(f));
    }

    // A field of the run whose start value the scene data of the component may give:
    // loading the component writes it into the run of the component's engine.
    template <class At>
    void RunFieldFromScene(const char* name, At at) {
        RunField(name, at);
        using F = std::remove_reference_t<decltype(at(std::declval<Engine&>()))>;
        type_.fields.back().load = [at](void* self, const Json& j, LoadContext& ctx) {
            Codec<F>::Load(at(SelfAs<T>(self)->engine()), j, ctx);
        };
    }

    // The live controller of this class in a run (platform/core/live.h), through which
    // other controllers reach it; the runner reads it under `name` and finds the class's
    // live object through it.
    template <class At>
    void Instance(const char* name, At at) {
        RunField(name, at);
        type_.instanceField = name;
    }

    void Op(const char* name, void (T::*fn)()) {
        type_.ops.push_back({name, ArgKind::None,
                             [fn](Component* self, const Arg&) { (static_cast<T*>(self)->*fn)(); },
                             Running(fn)});
    }
    template <class A>
    void Op(const char* name, void (T::*fn)(A)) {
        using Plain = std::remove_cvref_t<A>;
        constexpr ArgKind kind = ArgKindOf<Plain>();
        using Held = std::conditional_t<kind == ArgKind::Object, ObjRef, Plain>;
        type_.ops.push_back({name, kind,
                             [fn, name](Component* self, const Arg& arg) {
                                 T* me = static_cast<T*>(self);
                                 // A caller that passes another kind calls nothing.
                                 const Held* value = std::get_if<Held>(&arg);
                                 if (!value)
                                     return LogRunningError(me->Type().name + "." + name +
                                                            " takes " + ArgKindName(kind) +
                                                            ", not " + ArgKindName(KindOf(arg)));
                                 if constexpr (kind == ArgKind::Object)
                                     (me->*fn)(value->get());
                                 else
                                     (me->*fn)(*value);
                             },
                             Running(fn)});
    }

  private:
    template <class F>
    static std::function<bool(const std::type_info&, const void*)> Running(F fn) {
        return [fn](const std::type_info& memberType, const void* member) {
            return memberType == typeid(F) && *static_cast<const F*>(member) == fn;
        };
    }

    TypeInfo& type_;
};

class Script;

template <class T>
struct FramePasses {
    static constexpr bool update = !std::is_same_v<decltype(&T::Update), void (Script::*)()>;
    static constexpr bool lateUpdate =
        !std::is_same_v<decltype(&T::LateUpdate), void (Script::*)()>;
    static void Update(Script& s) { static_cast<T&>(s).T::Update(); }
    static void LateUpdate(Script& s) { static_cast<T&>(s).T::LateUpdate(); }
};

template <class T>
TypeInfo BuildType(const char* name) {
    TypeInfo info;
    info.name = name;
    info.isComponent = std::is_base_of_v<Component, T>;
    if constexpr (requires { typename T::Base; }) info.base = &T::Base::StaticType();
    if constexpr (std::is_base_of_v<Component, T> && !std::is_abstract_v<T>)
        info.create = [] { return MakeComponent<T>(); };
    if constexpr (std::is_base_of_v<Script, T>) {
        if constexpr (FramePasses<T>::update) info.update = &FramePasses<T>::Update;
        if constexpr (FramePasses<T>::lateUpdate) info.lateUpdate = &FramePasses<T>::LateUpdate;
    }
    Describer<T> d(info);
    T::Describe(d);
    return info;
}

}  // namespace mobtown

// In the class's .cpp, inside its namespace: builds the description on first use. The
// type becomes known by name when a registration list adds it (engine_types.cpp for the
// engine's, game/game_types.cpp for the game's).
#define MOBTOWN_TYPE(Class)                                                          \
    const ::mobtown::TypeInfo& Class::StaticType() {                                 \
        static const ::mobtown::TypeInfo info = ::mobtown::BuildType<Class>(#Class); \
        return info;                                                                 \
    }

// In a `Describe`: a field or operation that takes the name of its member, so the two
// cannot drift apart, and the class's live controller.
#define MOBTOWN_SELF(d) std::remove_reference_t<decltype(d)>::Self
#define MOBTOWN_FIELD(d, member) (d).Field(#member, &MOBTOWN_SELF(d)::member)
#define MOBTOWN_FIELD_IN_RANGE(d, member, min, max) \
    (d).Field(#member, &MOBTOWN_SELF(d)::member, min, max)
// The live controller (platform/core/live.h), named as the game has always named it.
#define MOBTOWN_INSTANCE(d, name)                                                  \
    (d).Instance(                                                                  \
        #name, [](::mobtown::Engine & e) -> auto& {                                \
            return ::mobtown::Live<std::remove_reference_t<decltype(d)>::Self>(e); \
        })
#define MOBTOWN_OP(d, member) (d).Op(#member, &MOBTOWN_SELF(d)::member)
