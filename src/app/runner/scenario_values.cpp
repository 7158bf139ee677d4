/*
 * Turns the words of a scenario line into numbers, vectors, selectors and operation arguments, and
 * compares them with what the running game holds. Parsing needs no session and reports through a
 * false or empty result, while the functions that take a Session look things up in its engine and
 * return an Outcome. Such an outcome is Missing when a selector leads to nothing usable, Invalid
 * when the expected word does not suit the field, and Fail when the value differs. Selectors in
 * arguments are parsed early but resolved at use, so they find the objects that exist at that
 * moment.
 */
#include "app/runner/scenario_values.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "app/runner/scenario_session.h"

namespace mobtown {

// The whole text must be consumed, so "1.5s" and an empty text are refused. `from_chars` ignores
// the locale and takes neither leading spaces nor a plus sign. It does accept "inf" and "nan",
// hence the finite test.
std::optional<double> ParseNumber(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    auto [next, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || next != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Both bounds are inclusive. "5.0" is refused because parsing stops at the point, and a number too
// large for 64 bits comes back as an error code, not a wrapped value.
std::optional<long long> ParseWhole(std::string_view text, long long min, long long max) {
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [next, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || next != end || value < min || value > max) return std::nullopt;
    return value;
}

// Reads exactly three parts: in "1,2,3,4" the third part is "3,4", which is no number. `beyond`,
// when given, receives a part that is a finite double but too large for a float, as "1e39" in
// "0,1e39,0", so the caller can say why it was refused.
std::optional<Vec3> ParseVector(std::string_view text, std::string* beyond) {
    float xyz[3];
    for (int i = 0; i < 3; ++i) {
        const size_t comma = i < 2 ? text.find(',') : text.size();
        if (comma == std::string_view::npos) return std::nullopt;
        auto number = ParseNumber(text.substr(0, comma));
        if (number && std::fabs(*number) > 3.4e38 && beyond)
            *beyond = std::string(text.substr(0, comma));
        if (!number || std::fabs(*number) > 3.4e38) return std::nullopt;
        xyz[i] = static_cast<float>(*number);
        // The first two parts are dropped with their comma. The third has none, and removing one
        // more character would run past the end.
        text.remove_prefix(i < 2 ? comma + 1 : comma);
    }
    return Vec3{xyz[0], xyz[1], xyz[2]};
}

// Rounds to milliseconds and trims: 1.25 becomes "1.25 s" and 2 becomes "2 s". The trimming of
// zeros stops at the point, so 10.000 keeps the zero of its 10.
std::string FormatSeconds(double seconds) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.3f", seconds);
    std::string text = buffer;
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text + " s";
}

double AngleBetween(Quat a, Quat b) {
    const Quat r = a.Inverse() * b;
    const double sine = std::sqrt(double{r.x} * r.x + double{r.y} * r.y + double{r.z} * r.z);
    return 2 * std::atan2(sine, std::fabs(double{r.w})) * 180 / 3.14159265358979323846;
}

// `out` is left alone on failure. The optional still has a value after its content is moved out,
// so the result stays right.
bool SelectorWord(const Word& word, Selector& out, std::string& error) {
    auto selector = ParseSelector(word.text, error);
    if (selector) out = std::move(*selector);
    return selector.has_value();
}

Outcome Select(Session& session, const Selector& selector, Selected& out) {
    std::string missing;
    if (!Resolve(selector, session.engine(), out, missing)) return Outcome::Missing(missing);
    return Outcome::Done();
}

// A selector can resolve to something with no object behind it, such as a number; that is reported
// as Missing too, and `out` is then null.
Outcome SelectObject(Session& session, const Selector& selector, GameObject*& out) {
    Selected selected;
    if (Outcome o = Select(session, selector, selected); o.status != Status::Ok) return o;
    out = ObjectOf(selected.value);
    if (!out)
        return Outcome::Missing(selector.text + " is " + FormatValue(selected.value, true) +
                                ", not an object");
    return Outcome::Done();
}

Outcome SelectComponent(Session& session, const Selector& selector, const TypeInfo& type,
                        Component*& out) {
    Selected selected;
    if (Outcome o = Select(session, selector, selected); o.status != Status::Ok) return o;
    const Value& v = selected.value;
    // A selected component must itself be of the type; its object is not searched for another one.
    // Only a selected object is asked for the component.
    out = v.kind == Value::Kind::Component && v.component->Type().IsA(type) ? v.component
          : v.kind == Value::Kind::Object ? v.object->GetComponent(type)
                                          : nullptr;
    if (!out)
        return Outcome::Missing(selector.text + " (" + FormatValue(v, true) + ") has no " +
                                type.name);
    return Outcome::Done();
}

namespace {

Outcome Found(const Selected& actual) {
    return Outcome::Fail("found " + FormatValue(actual.value, true));
}

// An expected selector is resolved before the actual value is tested for none, so a target that
// does not exist gives Missing even when the field is empty.
Outcome MatchReference(Session& session, const Selected& actual, const Word& expected) {
    const Value& v = actual.value;
    if (expected.text == "none")
        return v.kind == Value::Kind::None ? Outcome::Done() : Found(actual);
    Selector selector;
    std::string error;
    if (!SelectorWord(expected, selector, error))
        return Outcome::Invalid("expected none or a selector: " + error);
    Selected target;
    if (Outcome o = Select(session, selector, target); o.status != Status::Ok) return o;
    const Value& t = target.value;
    if (v.kind == Value::Kind::None) return Found(actual);
    // Two components must be the very same one, even on one object. Otherwise the objects behind
    // both are compared, so a component matches a selector for its own object. Testing ObjectOf(t)
    // first keeps two values without an object from counting as equal.
    const bool same = v.kind == Value::Kind::Component && t.kind == Value::Kind::Component
                          ? v.component == t.component
                          : ObjectOf(t) && ObjectOf(v) == ObjectOf(t);
    return same ? Outcome::Done() : Found(actual);
}

}  // namespace

// The kind of the actual value, not the look of the word, decides how the word is read: "5" is a
// number against an Int field and plain characters against a Text field.
Outcome MatchValue(Session& session, const Selected& actual, const Word& expected) {
    const Value& v = actual.value;
    const std::string& text = expected.text;
    switch (v.kind) {
        case Value::Kind::Bool:
            if (text != "true" && text != "false")
                return Outcome::Invalid("expected true or false, the field is a boolean");
            return v.boolean == (text == "true") ? Outcome::Done() : Found(actual);
        case Value::Kind::Int:
        case Value::Kind::Float: {
            auto number = ParseNumber(text);
            if (!number)
                return Outcome::Invalid("expected a number, the field holds " +
                                        FormatValue(v, true));
            // Int fields are compared as doubles with the same tolerance, so "3.0" matches an int
            // 3.
            return std::fabs(*number - v.number) <= kNumberTolerance ? Outcome::Done()
                                                                     : Found(actual);
        }
        case Value::Kind::Text:
            return v.text == text ? Outcome::Done() : Found(actual);
        case Value::Kind::Vector: {
            std::string beyond;
            auto vector = ParseVector(text, &beyond);
            if (!vector && !beyond.empty())
                return Outcome::Invalid(beyond +
                                        " is beyond the range of an x,y,z number (-3.4e38 to "
                                        "3.4e38)");
            if (!vector)
                return Outcome::Invalid("expected x,y,z, the field holds " + FormatValue(v, true));
            // Different Euler triples can describe one rotation, so the turn between them is
            // measured instead of comparing x, y and z.
            if (actual.isRotation)
                return AngleBetween(Quat::FromEuler(*vector), Quat::FromEuler(v.vector)) <=
                               kPoseTolerance
                           ? Outcome::Done()
                           : Found(actual);
            const Vec3 d = *vector - v.vector;
            // Each axis has the tolerance to itself; the distance between the points is not used.
            const bool near = std::fabs(d.x) <= kNumberTolerance &&
                              std::fabs(d.y) <= kNumberTolerance &&
                              std::fabs(d.z) <= kNumberTolerance;
            return near ? Outcome::Done() : Found(actual);
        }
        case Value::Kind::None:
        case Value::Kind::Object:
        case Value::Kind::Component:
            return MatchReference(session, actual, expected);
        case Value::Kind::Record:
        case Value::Kind::List:
            return Outcome::Invalid("the field holds " + FormatValue(v, true) +
                                    ": name one of its fields or entries");
    }
    return Outcome::Invalid("a field of an unknown kind");
}

// A `break` leads to the shared message at the end, while a bad selector keeps the reason its
// parser gave. `out.object` is set only for a selector and never cleared, so `out` should come in
// fresh.
bool ReadLineArg(ArgKind kind, const Word& word, LineArg& out, std::string& error) {
    const std::string& text = word.text;
    const std::string wanted = std::string("the operation takes ") + ArgKindName(kind);
    switch (kind) {
        case ArgKind::None:
            error = wanted;
            return false;
        case ArgKind::Bool:
            if (text != "true" && text != "false") break;
            out.value = text == "true";
            return true;
        case ArgKind::Int:
            if (auto whole = ParseWhole(text, INT32_MIN, INT32_MAX)) {
                out.value = static_cast<int>(*whole);
                return true;
            }
            break;
        case ArgKind::Float:
            if (auto number = ParseNumber(text); number && std::fabs(*number) <= 3.4e38) {
                out.value = static_cast<float>(*number);
                return true;
            }
            break;
        case ArgKind::Text:
            out.value = text;
            return true;
        case ArgKind::Object:
            // The empty reference gives the value its type even when a selector follows; `none`
            // leaves it at that.
            out.value = ObjRef();
            if (text == "none") return true;
            Selector selector;
            if (!SelectorWord(word, selector, error)) return false;
            out.object = std::move(selector);
            return true;
    }
    error = wanted + ", not \"" + Printable(text) + "\"";
    return false;
}

// Without a selector the stored value is the argument. With one, the object is looked up on each
// call, and on failure `out` holds only the empty reference.
Outcome ResolveLineArg(Session& session, const LineArg& arg, Arg& out) {
    out = arg.value;
    if (!arg.object) return Outcome::Done();
    GameObject* object = nullptr;
    if (Outcome o = SelectObject(session, *arg.object, object); o.status != Status::Ok) return o;
    out = ObjRef(object);
    return Outcome::Done();
}

// Arguments of different types never match, so int 1 and float 1 differ. That test must come
// first: `std::get` on `b` throws when it holds another type.
bool SameArg(const Arg& a, const Arg& b) {
    if (a.index() != b.index()) return false;
    if (const float* f = std::get_if<float>(&a))
        return std::fabs(*f - std::get<float>(b)) <= kNumberTolerance;
    // References are equal when they lead to the same object, and two empty ones are equal as
    // well.
    if (const ObjRef* o = std::get_if<ObjRef>(&a)) return o->get() == std::get<ObjRef>(b).get();
    return a == b;
}

}  // namespace mobtown
