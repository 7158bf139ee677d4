#pragma once
// What the engine knows of every component and record class: its fields (class-level
// ones included) and its callable operations, and the registry that finds a class by
// name. Seeing an object needs only this; writing a class's `Describe`, or reading scene
// data, needs describe.h.
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <typeinfo>
#include <variant>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace mobtown {

using Json = nlohmann::json;
class Component;
class Engine;
class Script;
class GameObject;
class LoadContext;
struct TypeInfo;
template <class T>
class Describer;

// What a field holds, as the runner reads it.
struct Value {
    enum class Kind { None, Bool, Int, Float, Text, Vector, Object, Component, Record, List };
    Kind kind = Kind::None;
    bool boolean = false;
    double number = 0;
    std::string text;
    Vec3 vector;
    GameObject* object = nullptr;
    Component* component = nullptr;
    void* record = nullptr;
    const TypeInfo* recordType = nullptr;
    size_t size = 0;                       // lists
    std::function<Value(size_t)> element;  // lists
    static Value Of(bool b) {
        Value v;
        v.kind = Kind::Bool;
        v.boolean = b;
        return v;
    }
    static Value Of(int i) {
        Value v;
        v.kind = Kind::Int;
        v.number = i;
        return v;
    }
    static Value Of(float f) {
        Value v;
        v.kind = Kind::Float;
        v.number = f;
        return v;
    }
    static Value Of(std::string s) {
        Value v;
        v.kind = Kind::Text;
        v.text = std::move(s);
        return v;
    }
    static Value Of(Vec3 p) {
        Value v;
        v.kind = Kind::Vector;
        v.vector = p;
        return v;
    }
    static Value Of(GameObject* o);
    static Value Of(Component* c);
};

// The argument an operation takes, from a binding in scene data or from a runner line.
enum class ArgKind { None, Bool, Int, Float, Text, Object };
using Arg = std::variant<std::monostate, bool, int, float, std::string, ObjRef>;
const char* ArgKindName(ArgKind kind);
ArgKind KindOf(const Arg& arg);

// `text` made safe for one line of a message: control characters and bytes that are
// not UTF-8 are written as \xNN.
std::string Printable(std::string_view text);

struct FieldInfo {
    std::string name;
    bool isStatic = false;
    // `self` is the component (as Component*) or the record; for class-level fields, the
    // engine of the run (as Engine*), which the fields of the run read from.
    std::function<void(void* self, const Json&, LoadContext&)> load;  // empty: read-only
    std::function<Value(void* self)> read;
    // Lists (and records holding lists): gives them the name their index errors show.
    std::function<void(void* self, const std::string& location)> label;
    // Class-level fields of plain values: set from outside a scene (a scenario's
    // `start ... level N`); `run` is the engine whose run holds the field.
    std::function<bool(void* run, const Arg&)> assign;
};

struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component* self, const Arg&)> invoke;
    // Whether it runs the member function `*member` (of type `memberType`) points to.
    std::function<bool(const std::type_info& memberType, const void* member)> runs;

    // Whether it runs `member` (`&GameManager::NextFn`): code that looks for an operation
    // names it by the function, so a renamed operation does not build.
    template <class C, class M>
    bool Runs(M C::*member) const {
        return runs && runs(typeid(member), &member);
    }
};

struct TypeInfo {
    std::string name;
    const TypeInfo* base = nullptr;
    bool isComponent = false;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    std::function<std::shared_ptr<Component>()> create;  // empty for records and abstract bases
    std::string instanceField;                           // the live controller, if any
    // What is wrong with an instance as scene data left it, once every object exists; each
    // entry is an error of the file. Empty when the fields alone say all.
    std::function<std::vector<std::string>(const void* self)> faults;
    // A script class's Update and LateUpdate, when it has its own (inherited ones count):
    // only those take part in the frame's passes. Each calls the class's own message
    // straight, without looking it up in the object; a component is always made by its
    // class's `create`, so the object is of exactly this class.
    void (*update)(Script&) = nullptr;
    void (*lateUpdate)(Script&) = nullptr;

    bool IsA(const TypeInfo& other) const;
    const FieldInfo* FindField(const std::string& field) const;
    const OpInfo* FindOp(const std::string& op) const;
};

class TypeRegistry {
  public:
    static bool Add(const TypeInfo& type);
    static const TypeInfo* Find(const std::string& name);
    static const std::vector<const TypeInfo*>& All();
};

// Which frame passes a script class has messages of its own for (describe.h); a friend of
// every component class, so it sees messages declared private.
template <class T>
struct FramePasses;

// How each kind of field value is read from scene data and shown (describe.h).
template <class T, class = void>
struct Codec;

template <class T>
concept Described = requires {
    T::StaticType();
};

}  // namespace mobtown

// In a class body: declares the class to the engine. Base is the class it extends.
#define MOBTOWN_COMPONENT(Class, BaseClass)            \
  public:                                              \
    using Base = BaseClass;                            \
    static const ::mobtown::TypeInfo& StaticType();    \
    const ::mobtown::TypeInfo& Type() const override { \
        return StaticType();                           \
    }                                                  \
    static void Describe(::mobtown::Describer<Class>& d); \
    template <class>                                      \
    friend struct ::mobtown::FramePasses;

// In a record's body (a plain struct of fields that scene data fills).
#define MOBTOWN_RECORD(Class)                       \
    static const ::mobtown::TypeInfo& StaticType(); \
    static void Describe(::mobtown::Describer<Class>& d);
