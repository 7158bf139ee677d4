#pragma once
// Reading the values written in scenario lines and comparing what the game holds with
// them.
#include <optional>
#include <string>
#include <string_view>

#include "app/runner/scenario_lines.h"
#include "app/runner/selector.h"

namespace mobtown {

// Tolerances of the checks: numbers, positions, and rotations (in degrees).
constexpr double kNumberTolerance = 1e-4;
constexpr double kPoseTolerance = 1e-3;

// A finite decimal number.
std::optional<double> ParseNumber(std::string_view text);
// A whole number within [min, max].
std::optional<long long> ParseWhole(std::string_view text, long long min, long long max);
// "x,y,z".
// `beyond`, when given, gets the number that is outside the range of a float.
std::optional<Vec3> ParseVector(std::string_view text, std::string* beyond = nullptr);

// Seconds for messages: "2.5 s".
std::string FormatSeconds(double seconds);

// The angle between two rotations, in degrees.
double AngleBetween(Quat a, Quat b);

// A selector written in a line; false with the reason when it is not one.
bool SelectorWord(const Word& word, Selector& out, std::string& error);
// Resolves in the running game: Unresolved with what is missing when it names nothing.
Outcome Select(Session& session, const Selector& selector, Selected& out);
// The object a selector names (a component stands for its object).
Outcome SelectObject(Session& session, const Selector& selector, GameObject*& out);
// The component a selector names: a component, or the component of `type` on the object
// it names.
Outcome SelectComponent(Session& session, const Selector& selector, const TypeInfo& type,
                        Component*& out);

// `expect field`: Ok when `actual` equals `expected` as a scenario writes it (numbers
// within the tolerance, true/false, a text, x,y,z, `none`, or a selector for a
// reference); Failed with what was found; Invalid when `expected` cannot be such a value.
Outcome MatchValue(Session& session, const Selected& actual, const Word& expected);

// An operation's argument as a line writes it: a value of the kind the operation takes,
// or for an object a selector (or `none`), resolved when the line runs.
struct LineArg {
    Arg value;
    std::optional<Selector> object;
};
bool ReadLineArg(ArgKind kind, const Word& word, LineArg& out, std::string& error);
Outcome ResolveLineArg(Session& session, const LineArg& arg, Arg& out);
// True when a binding's argument is the one a line names.
bool SameArg(const Arg& a, const Arg& b);

}  // namespace mobtown
