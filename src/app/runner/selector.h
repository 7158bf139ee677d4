#pragma once
// Selectors: how a scenario line names an object, a component or a value in the running
// game.
//   Class                      the live component of that class
//   Class.StaticField          a class-level field, read without an instance
//   Class.Field[i].Sub         what a field holds; fields chain through records and components
//   /Root/Child/Leaf           an object by path (persistent objects included)
//   tag:Name  tag:Name#k       the first (k-th, from 1) active object with that tag
//   SEL/Child  SEL/#k          a child by name, or the k-th child from 0
//   SEL:Type                   the component of Type on that object
// Objects read `name`, `tag`, `position`, `rotation` and `activeSelf` like fields. A name
// in a path ends at '/', ':', '.' or '['.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/type_info.h"

namespace mobtown {

class Engine;

struct SelectorStep {
    enum class Kind { Field, Index, Child, ChildIndex, Component };
    Kind kind = Kind::Field;
    std::string name;                // Field, Child
    size_t index = 0;                // Index, ChildIndex
    const TypeInfo* type = nullptr;  // Component
};

struct Selector {
    enum class Head { Path, Tag, Class };
    Head head = Head::Path;
    std::string name;                // the root object's name, or the tag
    size_t tagIndex = 1;             // tag:Name#k
    const TypeInfo* type = nullptr;  // Class
    std::vector<SelectorStep> steps;
    std::string text;  // as written
};

// Reads a selector; empty with the reason when it is not one. Class and type names are
// checked against the registry here, fields only when resolved.
std::optional<Selector> ParseSelector(std::string_view text, std::string& error);

// What a selector reads now.
struct Selected {
    Value value;
    bool isRotation = false;  // Euler degrees of a pose: compared as a rotation
};

// Resolves a selector in the running game; false with what is missing when it names
// nothing (no such object, no live component, an empty reference along the way...).
bool Resolve(const Selector& selector, const Engine& engine, Selected& out, std::string& missing);

// The object a value stands for: the object itself or a component's object.
GameObject* ObjectOf(const Value& value);

// The live component of `type`: its live controller in the run (platform/core/live.h)
// when one took the role, else the one on an active object, else the only one in the
// loaded scenes. Null with the reason otherwise.
Component* LiveComponent(const TypeInfo& type, const Engine& engine, std::string& missing);

// A value as a scenario writes it: 3, 0.25, true, some text, 1,0,-3, /Path, /Path:Type,
// none. `quoteText` puts texts in double quotes, as messages show them.
std::string FormatValue(const Value& value, bool quoteText);

}  // namespace mobtown
