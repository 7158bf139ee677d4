#pragma once
// Control bindings from scene data: a button click, a slider or input-field change, a
// drag or a death calls operations by name on components (or SetActive on an object).
//   {"target": "/Managers/GameManager:GameManager", "call": "ChangeControl", "arg": 1}
#include <string>
#include <vector>

#include "platform/core/type_info.h"

namespace mobtown {

struct Binding {
    Ref<Component> component;  // target "PATH:Type"
    ObjRef object;             // target "PATH": object operations
    std::string targetText;
    std::string call;
    const OpInfo* op = nullptr;  // component operations
    bool hasArg = false;
    Arg arg;
};

class Event {
  public:
    // `dynamic` is the kind of value the control passes to operations bound without an
    // argument (a slider's value, an input field's text); None for plain events.
    explicit Event(ArgKind dynamic = ArgKind::None) : dynamic_(dynamic) {}

    // Calls every binding in order; `value` is the control's value for dynamic bindings.
    void Invoke(const Arg& value = {}) const;
    const std::vector<Binding>& Bindings() const { return bindings_; }
    ArgKind Dynamic() const { return dynamic_; }
    // Subscribes `operation` of `target` (an operation its class describes), as a
    // binding in scene data would; it takes the control's value when it takes one.
    void AddListener(Component& target, const std::string& operation);

    // For the loader.
    std::vector<Binding>& MutableBindings() { return bindings_; }

  private:
    ArgKind dynamic_;
    std::vector<Binding> bindings_;
};

template <>
struct Codec<Event> {
    static void Load(Event& v, const Json& j, LoadContext& ctx);
    static Value Read(const Event& v) { return Value::Of(static_cast<int>(v.Bindings().size())); }
};

}  // namespace mobtown
