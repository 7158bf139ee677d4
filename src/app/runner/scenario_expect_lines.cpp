// Expectations: what a line checks in the running game.
#include <cmath>

#include "app/runner/scenario_builtin_lines.h"
#include "app/runner/scenario_session.h"
#include "app/runner/scenario_values.h"
#include "platform/core/describe.h"
#include "platform/device/prefs_store.h"
#include "platform/kits/vehicle.h"

namespace mobtown {
namespace {

using Reader = std::function<Value(Engine&)>;

// Engine state that `expect engine NAME` reads.
const std::vector<std::pair<std::string, Reader>>& EngineState() {
    // Built once, on first use. The order here is the order in which EngineLine lists the names
    // when it refuses an unknown one.
    static const std::vector<std::pair<std::string, Reader>> state = {
        {"scene", [](Engine& e) { return Value::Of(e.activeScene().name); }},
        {"timeScale", [](Engine& e) { return Value::Of(e.timeScale); }},
        {"targetFrameRate", [](Engine& e) { return Value::Of(e.targetFrameRate); }},
        {"sleepTimeout", [](Engine& e) { return Value::Of(e.sleepTimeout); }},
        {"qualityLevel", [](Engine& e) { return Value::Of(e.qualityLevel); }},
        {"listenerVolume", [](Engine& e) { return Value::Of(e.listenerVolume); }},
        // The vehicle kit's control scheme, kept for the whole application run.
        {"controlMode", [](Engine& e) { return Value::Of(e.state<MobileControl>().Mode()); }},
    };
    return state;
}

// Counts the words after the keyword, as PrepareLine has already cut that off. `what` completes
// the message, and PrepareLine appends the usage to it. `error` is left alone when the count fits.
bool Arity(const Words& args, size_t count, const char* what, std::string& error) {
    if (args.size() == count) return true;
    error = std::string("expected ") + what;
    return false;
}

// Why an object is not active in the hierarchy: itself or the ancestor switched off.
std::string Inactive(const GameObject& object) {
    // The walk begins at the object itself, so its own switch is reported before an ancestor's,
    // and the nearest ancestor switched off is the one named. For A/B/C with A and B off and C on,
    // the message for C names B.
    for (const GameObject* at = &object; at; at = at->parent())
        if (!at->activeSelf())
            return at == &object ? "inactive" : "inactive (" + at->Path() + " is inactive)";
    // Reached only when no object up the chain has its own switch off.
    return "inactive";
}

// Serves `expect active` and `expect inactive`. The words are checked while the line is read; the
// object is looked up afresh each time the action runs, so a repeated check sees the game as it is
// then. The action captures copies because it outlives this call.
bool Active(const Words& args, Action& action, std::string& error, bool wanted) {
    Selector selector;
    if (!Arity(args, 1, "a selector", error) || !SelectorWord(args[0], selector, error))
        return false;
    action = [selector, wanted](Session& s) {
        GameObject* object = nullptr;
        // Any other status is handed on unchanged, so an unresolved selector does not become a
        // failed check. This holds for both values of `wanted`: an object that cannot be found
        // does not satisfy `expect inactive`.
        if (Outcome o = SelectObject(s, selector, object); o.status != Status::Ok) return o;
        if (object->activeInHierarchy() == wanted) return Outcome::Done();
        return Outcome::Fail(wanted ? "found " + Inactive(*object) : std::string("found active"));
    };
    return true;
}

// Asks for the component's own enabled() and, unlike Active, does not look at whether its object
// is active in the hierarchy. The selector therefore has to lead to a component, not to an object.
bool Enabled(const Words& args, Action& action, std::string& error, bool wanted) {
    Selector selector;
    if (!Arity(args, 1, "a selector", error) || !SelectorWord(args[0], selector, error))
        return false;
    action = [selector, wanted](Session& s) {
        Selected selected;
        if (Outcome o = Select(s, selector, selected); o.status != Status::Ok) return o;
        // The kind is tested before the component pointer is read, and the cast then sorts out
        // components that are not a Behaviour. Both cases end as null and share the message below.
        auto* behaviour = selected.value.kind == Value::Kind::Component
                              ? dynamic_cast<Behaviour*>(selected.value.component)
                              : nullptr;
        // Invalid rather than Fail: without a switch to look at, neither `enabled` nor `disabled`
        // can be judged.
        if (!behaviour)
            return Outcome::Invalid(selector.text + " is " + FormatValue(selected.value, true) +
                                    ", not a component that can be switched on and off");
        if (behaviour->enabled() == wanted) return Outcome::Done();
        return Outcome::Fail(wanted ? "found disabled" : "found enabled");
    };
    return true;
}

// The text a label or input field shows: the `text` field of the component (or of the
// first component on the object that has one), or a text value itself.
Outcome ShownText(const Selector& selector, const Selected& selected, std::string& out) {
    const Value& v = selected.value;
    if (v.kind == Value::Kind::Text) {
        out = v.text;
        return Outcome::Done();
    }
    // A component gives one candidate and an object gives all of its components in their order.
    // For other kinds the list stays empty and the function ends in the Invalid outcome.
    std::vector<Component*> candidates;
    if (v.kind == Value::Kind::Component) candidates.push_back(v.component);
    if (v.kind == Value::Kind::Object)
        for (const auto& c : v.object->components()) candidates.push_back(c.get());
    for (Component* c : candidates)
        if (const FieldInfo* field = c->Type().FindField("text")) {
            // A field named `text` that holds something other than text is passed over, and the
            // search goes on with the next candidate.
            Value text = field->read(c);
            if (text.kind == Value::Kind::Text) {
                out = text.text;
                return Outcome::Done();
            }
        }
    return Outcome::Invalid(selector.text + " (" + FormatValue(v, true) + ") shows no text");
}

// Compares the whole text exactly, letter case included. A text with blanks needs quotes: SELECTOR
// Score 10 arrives as three words and is refused, while SELECTOR "Score 10" arrives as two.
bool Text(const Words& args, Action& action, std::string& error) {
    Selector selector;
    if (!Arity(args, 2, "a selector and a text", error) || !SelectorWord(args[0], selector, error))
        return false;
    action = [selector, wanted = args[1].text](Session& s) {
        Selected selected;
        std::string text;
        if (Outcome o = Select(s, selector, selected); o.status != Status::Ok) return o;
        if (Outcome o = ShownText(selector, selected, text); o.status != Status::Ok) return o;
        // The comparison uses the raw text; Printable is applied only to the message.
        return text == wanted ? Outcome::Done()
                              : Outcome::Fail("found \"" + Printable(text) + "\"");
    };
    return true;
}

// `<`, `>`, `<=` or `>=` between a number the game holds and one the line names.
bool Compares(const std::string& op, double found, double wanted) {
    if (op == "<") return found < wanted;
    if (op == ">") return found > wanted;
    if (op == "<=") return found <= wanted;
    // Field lets only the four operators through, so `>=` is what remains here.
    return found >= wanted;
}

// Three words with an unquoted operator in the middle make a comparison; everything else is read
// as an equality and must have exactly two words. Quoting the operator, as in SELECTOR "<" 3,
// therefore leads to the second form, which refuses it for its three words.
bool Field(const Words& args, Action& action, std::string& error) {
    Selector selector;
    const bool comparison = args.size() == 3 && !args[1].quoted &&
                            (args[1].text == "<" || args[1].text == ">" || args[1].text == "<=" ||
                             args[1].text == ">=");
    if (comparison) {
        if (!SelectorWord(args[0], selector, error)) return false;
        // The number is read now, so a bad one is refused before the action exists. The equality
        // form below instead keeps the word with its quoted flag and leaves it to MatchValue,
        // which has the value found beside it.
        auto wanted = ParseNumber(args[2].text);
        if (!wanted) return (error = "expected a number after " + args[1].text), false;
        action = [selector, op = args[1].text, wanted = *wanted](Session& s) {
            Selected selected;
            if (Outcome o = Select(s, selector, selected); o.status != Status::Ok) return o;
            const Value& v = selected.value;
            // Whole numbers and floats are both compared through `number`, with no tolerance: a
            // field holding 3 passes `>= 3` and fails `> 3`. Text, objects and other kinds make
            // the line invalid, not failed.
            if (v.kind != Value::Kind::Int && v.kind != Value::Kind::Float)
                return Outcome::Invalid(selector.text + " holds " + FormatValue(v, true) +
                                        ", not a number");
            return Compares(op, v.number, wanted) ? Outcome::Done()
                                                  : Outcome::Fail("found " + FormatValue(v, true));
        };
        return true;
    }
    if (!Arity(args, 2, "a selector and a value, or a selector, <, >, <= or >= and a number",
               error) ||
        !SelectorWord(args[0], selector, error))
        return false;
    action = [selector, wanted = args[1]](Session& s) {
        Selected selected;
        if (Outcome o = Select(s, selector, selected); o.status != Status::Ok) return o;
        return MatchValue(s, selected, wanted);
    };
    return true;
}

// `expect near` / `expect far`: two objects within / beyond a distance on the ground.
bool Near(const Words& args, Action& action, std::string& error, bool wantNear) {
    Selector a, b;
    if (!Arity(args, 3, "two selectors and metres", error) || !SelectorWord(args[0], a, error) ||
        !SelectorWord(args[1], b, error))
        return false;
    auto metres = ParseNumber(args[2].text);
    // Zero is allowed; it asks for the same spot on the ground.
    if (!metres || *metres < 0) return (error = "expected the metres as a number from 0"), false;
    action = [a, b, metres = *metres, wantNear](Session& s) {
        GameObject* first = nullptr;
        GameObject* second = nullptr;
        if (Outcome o = SelectObject(s, a, first); o.status != Status::Ok) return o;
        if (Outcome o = SelectObject(s, b, second); o.status != Status::Ok) return o;
        const Vec3 apart = first->position() - second->position();
        // Height (y) is left out. Objects at (0, 10, 0) and (3, 0, 4) are hypot(3, 4) = 5 m apart,
        // although one is 10 m above the other.
        const double distance = std::hypot(apart.x, apart.z);
        // The limit itself counts as near: at 5 m, `near 5` holds and `far 5` fails. Once both
        // objects are found, exactly one of the two checks holds for a given distance.
        if ((distance <= metres) == wantNear) return Outcome::Done();
        return Outcome::Fail("found them " +
                             FormatValue(Value::Of(static_cast<float>(distance)), false) +
                             " m apart");
    };
    return true;
}

// Names the stored type along with the value, because Pref compares by that type and a stored int
// 1 and a stored text "1" would otherwise read alike in a message.
std::string Describe(const PrefsValue& value) {
    if (auto* i = std::get_if<std::int32_t>(&value)) return "int " + std::to_string(*i);
    if (auto* f = std::get_if<float>(&value)) return "float " + FormatValue(Value::Of(*f), false);
    return "text \"" + Printable(std::get<std::string>(value)) + "\"";
}

// The type found in the store, not the way VALUE is written, decides how the two are compared, so
// the conversion has to wait until the action runs. VALUE loses its quoted flag here, and a stored
// int 5 therefore matches both 5 and "5".
bool Pref(const Words& args, Action& action, std::string& error) {
    if (!Arity(args, 2, "a key and a value, or `missing`", error)) return false;
    // Quotes tell the two meanings apart: a bare missing asks that the key be absent, "missing"
    // asks for a stored text of that spelling.
    const bool missing = args[1].text == "missing" && !args[1].quoted;
    action = [key = args[0].text, wanted = args[1].text, missing](Session& s) {
        std::optional<PrefsValue> stored = s.app().run().prefs.Find(key);
        if (!stored) return missing ? Outcome::Done() : Outcome::Fail("found no such key");
        if (missing) return Outcome::Fail("found " + Describe(*stored));
        bool same = false;
        if (auto* i = std::get_if<std::int32_t>(&*stored)) {
            // A VALUE that is no whole number or lies outside the 32-bit range leaves `same`
            // false, so the check fails and shows what is stored.
            auto whole = ParseWhole(wanted, INT32_MIN, INT32_MAX);
            same = whole && *whole == *i;
        } else if (auto* f = std::get_if<float>(&*stored)) {
            auto number = ParseNumber(wanted);
            // Decimals such as 0.1 have no exact binary form, so the stored float and the written
            // number may differ slightly and still count as equal.
            same = number && std::fabs(*number - *f) <= kNumberTolerance;
        } else {
            // Texts must match character for character: a stored "5" does not equal 5.0.
            same = std::get<std::string>(*stored) == wanted;
        }
        return same ? Outcome::Done() : Outcome::Fail("found " + Describe(*stored));
    };
    return true;
}

// The name is resolved while the line is read, so an unknown one is refused before the action
// exists; the value is read from the engine each time the action runs.
bool EngineLine(const Words& args, Action& action, std::string& error) {
    if (!Arity(args, 2, "a name and a value", error)) return false;
    const Reader* reader = nullptr;
    std::string names;
    // The loop does not stop at a match, because it also gathers the names for the error below.
    for (const auto& [name, read] : EngineState()) {
        if (name == args[0].text) reader = &read;
        names += (names.empty() ? "" : ", ") + name;
    }
    if (!reader) return (error = "engine state is one of " + names), false;
    action = [read = *reader, wanted = args[1]](Session& s) {
        // Wrapping the value in a Selected lets engine state go through the same MatchValue as
        // `expect field`. No selector is involved, so only `value` is filled in.
        Selected selected;
        selected.value = read(s.engine());
        return MatchValue(s, selected, wanted);
    };
    return true;
}

// A pose vector at the precision of the check, for messages.
std::string Shown(Vec3 v) {
    // Rounds to the nearest multiple of the tolerance. If that were 0.5, 1.3 would be 2.6 steps,
    // rounded to 3 and shown as 1.5.
    auto round = [](float f) {
        return static_cast<float>(std::round(f / kPoseTolerance) * kPoseTolerance);
    };
    return FormatValue(Value::Of(Vec3{round(v.x), round(v.y), round(v.z)}), false);
}

bool Pose(const Words& args, Action& action, std::string& error) {
    Selector a, b;
    if (!Arity(args, 2, "two selectors", error) || !SelectorWord(args[0], a, error) ||
        !SelectorWord(args[1], b, error))
        return false;
    action = [a, b](Session& s) {
        GameObject* first = nullptr;
        GameObject* second = nullptr;
        if (Outcome o = SelectObject(s, a, first); o.status != Status::Ok) return o;
        if (Outcome o = SelectObject(s, b, second); o.status != Status::Ok) return o;
        // The distance here includes height, unlike in Near. Rotations are compared by the one
        // angle between them, since different Euler angles can describe the same rotation.
        const double distance = (first->position() - second->position()).Length();
        const double angle = AngleBetween(first->rotation(), second->rotation());
        // One constant limits both the distance and the angle, and both must be within it.
        if (distance <= kPoseTolerance && angle <= kPoseTolerance) return Outcome::Done();
        auto pose = [](const GameObject& o) {
            return Shown(o.position()) + " rotated " + Shown(o.eulerAngles());
        };
        return Outcome::Fail("found " + pose(*first) + " and " + pose(*second));
    };
    return true;
}

// Looks for the text inside single log lines, letter case included; a text that spans two lines is
// not found. An empty text is found in every line, so `expect log ""` holds as soon as the log has
// one.
bool Logged(const Words& args, Action& action, std::string& error, bool wanted) {
    if (!Arity(args, 1, "a text", error)) return false;
    action = [needle = args[0].text, wanted](Session& s) {
        // The search covers all the lines the log holds, also those written before this check, and
        // stops at the first match, which is the one a failed `expect no-log` shows.
        const LogLine* found = nullptr;
        for (const LogLine& line : s.app().run().log.Lines())
            if (line.text.find(needle) != std::string::npos) {
                found = &line;
                break;
            }
        if ((found != nullptr) == wanted) return Outcome::Done();
        return Outcome::Fail(found ? "found \"" + Printable(found->text) + "\""
                                   : std::string("no log line has it"));
    };
    return true;
}

// This and the three wrappers below fix the flag at compile time, which gives each form of a check
// a function with the three parameters LineHandler::parse calls.
template <bool wanted>
bool ActiveLine(const Words& a, Action& act, std::string& e) {
    return Active(a, act, e, wanted);
}
template <bool wanted>
bool EnabledLine(const Words& a, Action& act, std::string& e) {
    return Enabled(a, act, e, wanted);
}
template <bool wanted>
bool NearLine(const Words& a, Action& act, std::string& e) {
    return Near(a, act, e, wanted);
}
template <bool wanted>
bool LogLines(const Words& a, Action& act, std::string& e) {
    return Logged(a, act, e, wanted);
}

}  // namespace

// The keywords here have two words, so each reader gets its words from the third on. Opposite
// checks share one reader and differ only in the flag, and a change to it affects both.
std::vector<LineHandler> ExpectLines() {
    const LineRole checks = LineRole::Checks;
    return {
        {"expect active", checks, "expect active SELECTOR", "the object is active in the hierarchy",
         ActiveLine<true>},
        {"expect inactive", checks, "expect inactive SELECTOR",
         "the object is not active in the hierarchy", ActiveLine<false>},
        {"expect enabled", checks, "expect enabled SELECTOR", "the component is enabled",
         EnabledLine<true>},
        {"expect disabled", checks, "expect disabled SELECTOR", "the component is disabled",
         EnabledLine<false>},
        {"expect text", checks, "expect text SELECTOR \"TEXT\"",
         "the label's or input field's text", Text},
        {"expect field", checks, "expect field SELECTOR [<|>|<=|>=] VALUE",
         "a field equals VALUE (or compares so with the number)", Field},
        {"expect pref", checks, "expect pref KEY VALUE|missing",
         "the store holds VALUE under KEY (or no KEY)", Pref},
        {"expect engine", checks, "expect engine NAME VALUE",
         "engine state: scene, timeScale, targetFrameRate...", EngineLine},
        {"expect pose", checks, "expect pose SELECTOR SELECTOR",
         "two objects stand at the same place and rotation", Pose},
        {"expect near", checks, "expect near SELECTOR SELECTOR METRES",
         "two objects stand within METRES of each other on the ground", NearLine<true>},
        {"expect far", checks, "expect far SELECTOR SELECTOR METRES",
         "two objects stand beyond METRES of each other on the ground", NearLine<false>},
        {"expect log", checks, "expect log \"TEXT\"", "a log line of the run contains TEXT",
         LogLines<true>},
        {"expect no-log", checks, "expect no-log \"TEXT\"", "no log line of the run contains TEXT",
         LogLines<false>},
    };
}

}  // namespace mobtown
