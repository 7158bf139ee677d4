/*
 * Turns selector text into a head and a list of steps, then walks the steps through the running
 * game to the value they name. ParseSelector does the first half without touching the engine;
 * class and component names become type pointers there, which Resolve, Apply and Shown dereference
 * unchecked. Resolve finds the starting value from the head, and Apply then moves one Selected
 * along, a step at a time. A parsed selector holds no game objects and nothing is kept between
 * calls, so the same one can be resolved again later and reads the game as it is then. Failures
 * come back as false, null or an empty optional, with the reason in the caller's string.
 */
#include "app/runner/selector.h"

#include <charconv>

#include "platform/core/engine.h"

namespace mobtown {
namespace {

bool IsIdentStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsIdentChar(char c) {
    return IsIdentStart(c) || (c >= '0' && c <= '9');
}
// '#' is not among these, so an object name may contain one after its first character: "/Car
// #2.name" reads the object "Car #2" and then the field "name".
bool EndsName(char c) {
    return c == '/' || c == ':' || c == '.' || c == '[';
}

// Reads the selector text left to right.
class SelectorReader {
  public:
    // Keeps a view of the text and a reference to the caller's string, so both must outlive the
    // reader.
    SelectorReader(std::string_view text, std::string& error) : text_(text), error_(error) {}

    // Reads one head, then steps until the text is used up. "/Root/#2:Type.speed[1]" gives the
    // Path head "Root" and four steps: ChildIndex 2, Component Type, Field "speed", Index 1.
    // Anything left over that starts no step is an error, so a selector is never accepted in part.
    std::optional<Selector> Read() {
        Selector s;
        s.text = std::string(text_);
        if (text_.empty()) return Fail("an empty selector", false);
        if (text_[0] == '/') {
            ++pos_;
            s.head = Selector::Head::Path;
            if (!ReadName(s.name, "an object name after '/'")) return std::nullopt;
        } else if (text_.substr(0, 4) == "tag:") {
            // Skips "tag:". This test comes before the class branch, which would otherwise read
            // "tag" as a class name.
            pos_ = 4;
            s.head = Selector::Head::Tag;
            // Unlike an object name, a tag also stops at '#', because the count follows it.
            while (pos_ < text_.size() && text_[pos_] != '#' && !EndsName(text_[pos_]))
                s.name += text_[pos_++];
            if (s.name.empty()) return Fail("a tag name after \"tag:\"");
            if (pos_ < text_.size() && text_[pos_] == '#') {
                ++pos_;
                // Zero is refused because Resolve counts matches from 1 and would never reach it.
                if (!ReadIndex(s.tagIndex) || s.tagIndex == 0)
                    return Fail("a count from 1 after '#'");
            }
        } else {
            s.head = Selector::Head::Class;
            std::string name;
            if (!ReadIdent(name)) return Fail("a class name, a /path or tag:Name");
            // Looked up now so that a misspelled class is reported when the line is read; past
            // this check a Class head has a type that is not null.
            s.type = TypeRegistry::Find(name);
            if (!s.type) return Fail("no class is named \"" + name + "\"", false);
        }
        while (pos_ < text_.size()) {
            SelectorStep step;
            const char c = text_[pos_++];
            if (c == '.') {
                step.kind = SelectorStep::Kind::Field;
                if (!ReadIdent(step.name)) return Fail("a field name after '.'");
            } else if (c == '[') {
                step.kind = SelectorStep::Kind::Index;
                // The bounds test must come before the look at text_[pos_], since the text may end
                // right after the digits, as in "items[3".
                if (!ReadIndex(step.index) || pos_ >= text_.size() || text_[pos_] != ']')
                    return Fail("an index [i]");
                ++pos_;
            } else if (c == '/') {
                if (pos_ < text_.size() && text_[pos_] == '#') {
                    ++pos_;
                    step.kind = SelectorStep::Kind::ChildIndex;
                    if (!ReadIndex(step.index)) return Fail("a child number after \"/#\"");
                } else {
                    step.kind = SelectorStep::Kind::Child;
                    if (!ReadName(step.name, "a child name after '/'")) return std::nullopt;
                }
            } else if (c == ':') {
                step.kind = SelectorStep::Kind::Component;
                std::string name;
                if (!ReadIdent(name)) return Fail("a component type after ':'");
                step.type = TypeRegistry::Find(name);
                // Apply passes this type to GetComponent, so a registered class that is not a
                // component is refused here too.
                if (!step.type || !step.type->isComponent)
                    return Fail("no component type is named \"" + name + "\"", false);
            } else {
                // Steps back onto the character that was refused, so the message points at it: in
                // "Foo-bar" the '-' is reported as character 4.
                --pos_;
                return Fail("'.', '[', '/' or ':'");
            }
            s.steps.push_back(std::move(step));
        }
        return s;
    }

  private:
    // Sets the error and returns the empty result, so that callers can return it directly. With
    // `expected` the text is something the grammar wanted at pos_, shown counting from 1; without
    // it the text is already a whole message.
    std::optional<Selector> Fail(const std::string& what, bool expected = true) {
        error_ = expected ? "expected " + what + " at character " + std::to_string(pos_ + 1) +
                                " of \"" + std::string(text_) + "\""
                          : what;
        return std::nullopt;
    }
    bool ReadIdent(std::string& out) {
        if (pos_ >= text_.size() || !IsIdentStart(text_[pos_])) return false;
        while (pos_ < text_.size() && IsIdentChar(text_[pos_])) out += text_[pos_++];
        return true;
    }
    // Takes characters up to the next separator, blanks included. A leading '#' is refused because
    // "/#" introduces a child number, which Read handles before it calls this for a child.
    bool ReadName(std::string& out, const char* what) {
        while (pos_ < text_.size() && !EndsName(text_[pos_])) out += text_[pos_++];
        if (out.empty() || out[0] == '#') {
            Fail(what);
            return false;
        }
        return true;
    }
    // Digits only: from_chars takes no blank or plus sign, and no minus for an unsigned type. A
    // number too large for size_t fails as well. On failure pos_ stays at the start of the number,
    // where the message then points.
    bool ReadIndex(size_t& out) {
        const char* begin = text_.data() + pos_;
        const char* end = text_.data() + text_.size();
        auto [next, ec] = std::from_chars(begin, end, out);
        if (ec != std::errc() || next == begin) return false;
        pos_ += static_cast<size_t>(next - begin);
        return true;
    }

    std::string_view text_;
    std::string& error_;
    size_t pos_ = 0;
};

// The names that objects answer to without a FieldInfo. Returns false and leaves `out` alone for
// other names. A rotation is given as Euler angles and flagged, since its three numbers alone look
// like any other vector.
bool ObjectField(GameObject& object, const std::string& name, Selected& out) {
    if (name == "name")
        out.value = Value::Of(object.name());
    else if (name == "tag")
        out.value = Value::Of(object.tag());
    else if (name == "position")
        out.value = Value::Of(object.position());
    else if (name == "rotation")
        out.value = Value::Of(object.eulerAngles());
    else if (name == "activeSelf")
        out.value = Value::Of(object.activeSelf());
    else
        return false;
    out.isRotation = name == "rotation";
    return true;
}

// One step from `at` (the value the selector text `shown` reads so far).
bool Apply(const SelectorStep& step, Selected& at, const std::string& shown, std::string& missing) {
    // A copy, because at.value is overwritten below while the old value is still needed for the
    // lookup and the messages.
    const Value current = at.value;
    // The flag belongs to the last step only; ObjectField sets it again when this step reads a
    // rotation.
    at.isRotation = false;
    // A none value is an error only when another step follows it. As the last value of a selector
    // it is a valid result.
    if (current.kind == Value::Kind::None) {
        missing = shown + " is none";
        return false;
    }
    switch (step.kind) {
        case SelectorStep::Kind::Field: {
            const FieldInfo* field = nullptr;
            void* self = nullptr;
            if (current.kind == Value::Kind::Component) {
                field = current.component->Type().FindField(step.name);
                self = current.component;
            } else if (current.kind == Value::Kind::Record) {
                field = current.recordType->FindField(step.name);
                self = current.record;
            }
            if (field) {
                at.value = field->read(self);
                return true;
            }
            // Tried after the type's own fields, so a component that declares a field called
            // "name" hides its object's name. A component without such a field answers with its
            // object's.
            if (GameObject* object = ObjectOf(current);
                object && ObjectField(*object, step.name, at))
                return true;
            missing =
                shown + " (" + FormatValue(current, true) + ") has no field \"" + step.name + "\"";
            return false;
        }
        case SelectorStep::Kind::Index:
            if (current.kind != Value::Kind::List) {
                missing = shown + " is not a list";
                return false;
            }
            if (step.index >= current.size) {
                missing = shown + " has " + std::to_string(current.size) + " entries";
                return false;
            }
            at.value = current.element(step.index);
            return true;
        case SelectorStep::Kind::Child:
        case SelectorStep::Kind::ChildIndex:
        case SelectorStep::Kind::Component: {
            GameObject* object = ObjectOf(current);
            if (!object) {
                missing = shown + " is not an object or a component";
                return false;
            }
            if (step.kind == SelectorStep::Kind::Component) {
                at.value = Value::Of(object->GetComponent(*step.type));
                if (!at.value.component)
                    missing = "no " + step.type->name + " on " + object->Path();
                return at.value.component != nullptr;
            }
            // The index is clamped before the cast, so that a value above INT32_MAX cannot wrap
            // into a negative or small child number and pick the wrong child.
            GameObject* child =
                step.kind == SelectorStep::Kind::Child
                    ? object->FindChild(step.name)
                    : object->GetChild(static_cast<int>(std::min<size_t>(step.index, INT32_MAX)));
            if (!child)
                missing = step.kind == SelectorStep::Kind::Child
                              ? "no child \"" + step.name + "\" under " + object->Path()
                              : object->Path() + " has " + std::to_string(object->childCount()) +
                                    " children";
            at.value = Value::Of(child);
            return child != nullptr;
        }
    }
    return false;
}

// The selector's text up to and including `steps` steps, for messages.
std::string Shown(const Selector& s, size_t steps) {
    std::string out;
    switch (s.head) {
        case Selector::Head::Path:
            out = "/" + s.name;
            break;
        case Selector::Head::Tag:
            // A count of 1 is the default and is left out, so "tag:Name#1" is shown as "tag:Name".
            out = "tag:" + s.name + (s.tagIndex > 1 ? "#" + std::to_string(s.tagIndex) : "");
            break;
        case Selector::Head::Class:
            out = s.type->name;
            break;
    }
    for (size_t i = 0; i < steps && i < s.steps.size(); ++i) {
        const SelectorStep& step = s.steps[i];
        switch (step.kind) {
            case SelectorStep::Kind::Field:
                out += "." + step.name;
                break;
            case SelectorStep::Kind::Index:
                out += "[" + std::to_string(step.index) + "]";
                break;
            case SelectorStep::Kind::Child:
                out += "/" + step.name;
                break;
            case SelectorStep::Kind::ChildIndex:
                out += "/#" + std::to_string(step.index);
                break;
            case SelectorStep::Kind::Component:
                out += ":" + step.type->name;
                break;
        }
    }
    return out;
}

std::string FormatFloat(double number) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(number));
    return ec == std::errc() ? std::string(buffer, end) : std::to_string(number);
}

}  // namespace

std::optional<Selector> ParseSelector(std::string_view text, std::string& error) {
    return SelectorReader(text, error).Read();
}

GameObject* ObjectOf(const Value& value) {
    if (value.kind == Value::Kind::Object) return value.object;
    if (value.kind == Value::Kind::Component) return value.component->gameObject();
    return nullptr;
}

Component* LiveComponent(const TypeInfo& type, const Engine& engine, std::string& missing) {
    if (!type.isComponent) {
        missing = type.name + " is not a component class";
        return nullptr;
    }
    // The class's own instance field is asked first. When the class names none, or the field holds
    // no component, the walk below decides.
    if (!type.instanceField.empty())
        if (const FieldInfo* instance = type.FindField(type.instanceField))
            if (Value v = instance->read(const_cast<Engine*>(&engine)); v.component)
                return v.component;
    // A line waiting for a controller asks this every frame: the walk keeps only what the
    // answer and its message need, the first two of each kind and how many there are.
    Component* active[2] = {};
    Component* all[2] = {};
    size_t actives = 0, alls = 0;
    engine.ForEachObject([&](GameObject* object) {
        for (const auto& c : object->components()) {
            // IsA lets a component of a derived class answer for its base.
            if (c->IsDestroyed() || !c->Type().IsA(type)) continue;
            if (alls < 2) all[alls] = c.get();
            ++alls;
            if (!object->activeInHierarchy()) continue;
            if (actives < 2) active[actives] = c.get();
            ++actives;
        }
    });
    // One active match wins however many inactive ones exist. An inactive one is taken only when
    // it is the sole match, so two inactive ones without an active one are an error rather than a
    // guess.
    if (actives == 1) return active[0];
    if (actives == 0 && alls == 1) return all[0];
    if (actives > 1)
        missing = std::to_string(actives) + " active objects have a " + type.name + " (" +
                  active[0]->gameObject()->Path() + ", " + active[1]->gameObject()->Path() +
                  "...): name one by path";
    else if (alls == 0)
        missing = "no live " + type.name;
    else
        missing = "no active object has a " + type.name + " and " + std::to_string(alls) +
                  " inactive ones do";
    return nullptr;
}

// `out` is cleared first and then changed step by step, so it is meaningful only when this returns
// true.
bool Resolve(const Selector& s, const Engine& engine, Selected& out, std::string& missing) {
    out = Selected{};
    // The first step still to apply; a static field uses up step 0 together with the head.
    size_t first = 0;
    switch (s.head) {
        case Selector::Head::Path: {
            GameObject* root = engine.FindPath("/" + s.name);
            if (!root) {
                missing = "no object at /" + s.name;
                return false;
            }
            out.value = Value::Of(root);
            break;
        }
        case Selector::Head::Tag: {
            size_t seen = 0;
            GameObject* found = nullptr;
            engine.ForEachObject([&](GameObject* object) {
                // The count must come last in this chain, so that only active objects with the tag
                // raise it. For "tag:Name#3" with two such objects, `seen` ends at 2 and the
                // message says "only 2".
                if (!found && object->activeInHierarchy() && object->CompareTag(s.name) &&
                    ++seen == s.tagIndex)
                    found = object;
            });
            if (!found) {
                missing = seen == 0 ? "no active object is tagged \"" + s.name + "\""
                                    : "only " + std::to_string(seen) +
                                          " active objects are tagged \"" + s.name + "\"";
                return false;
            }
            out.value = Value::Of(found);
            break;
        }
        case Selector::Head::Class: {
            const FieldInfo* field = s.steps.empty() || s.steps[0].kind != SelectorStep::Kind::Field
                                         ? nullptr
                                         : s.type->FindField(s.steps[0].name);
            // A static field needs no live component, so it is read before one is looked for, with
            // the engine passed in place of an instance. This is also the one way to resolve a
            // class that is not a component.
            if (field && field->isStatic) {
                out.value = field->read(const_cast<Engine*>(&engine));
                first = 1;
                break;
            }
            Component* component = LiveComponent(*s.type, engine, missing);
            if (!component) return false;
            out.value = Value::Of(component);
            break;
        }
    }
    for (size_t i = first; i < s.steps.size(); ++i)
        if (!Apply(s.steps[i], out, Shown(s, i), missing)) return false;
    return true;
}

std::string FormatValue(const Value& value, bool quoteText) {
    switch (value.kind) {
        case Value::Kind::None:
            return "none";
        case Value::Kind::Bool:
            return value.boolean ? "true" : "false";
        case Value::Kind::Int:
            // The number member also serves floats, so the cast makes a whole number print as 3
            // instead of 3.000000.
            return std::to_string(static_cast<long long>(value.number));
        case Value::Kind::Float:
            return FormatFloat(value.number);
        case Value::Kind::Text:
            return quoteText ? "\"" + Printable(value.text) + "\"" : value.text;
        case Value::Kind::Vector:
            return FormatFloat(value.vector.x) + "," + FormatFloat(value.vector.y) + "," +
                   FormatFloat(value.vector.z);
        case Value::Kind::Object:
            // The Object, Component and Record kinds are dereferenced without a check, so a value
            // of those kinds must hold a pointer that is not null.
            return value.object->Path();
        case Value::Kind::Component:
            return value.component->gameObject()->Path() + ":" + value.component->Type().name;
        case Value::Kind::Record:
            return "a " + value.recordType->name + " record";
        case Value::Kind::List:
            return "a list of " + std::to_string(value.size);
    }
    return "?";
}

}  // namespace mobtown
