#pragma once
// The lines of the scenario language, as a table of handlers keyed by their first one or
// two words ("wait", "expect text", "clock set"). Each handler reads the rest of its line
// into an action on the session. A new kind of line goes into a list of its concern
// (scenario_builtin_lines.h); the table in scenario_lines.cpp names every list.
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mobtown {

class Session;

// One word of a line; a quoted word ("two words") may hold blanks.
struct Word {
    std::string text;
    bool quoted = false;
};
using Words = std::vector<Word>;

// Splits a line into words. Outside quotes, a word that starts with '#' begins a comment.
// Inside quotes, \" and \\ stand for " and \. False with the reason on a quote left open.
bool SplitWords(std::string_view line, Words& out, std::string& error);
// The line without its comment and the blanks around it.
std::string_view StripComment(std::string_view line);

// How a line went.
enum class Status {
    Ok,          // done; for a check: it holds
    Failed,      // a check that does not hold, or a line the game refused (exit 1)
    Unresolved,  // a selector that names nothing (exit 2; `until` keeps waiting)
    Invalid,     // a line that cannot run as written (exit 2)
    Fatal,       // a scene did not load or the game did not start: the run stops (exit 1)
};
struct Outcome {
    Status status = Status::Ok;
    std::string message;  // what was found, or why the line cannot run
    static Outcome Done() { return {}; }
    static Outcome Fail(std::string message) { return {Status::Failed, std::move(message)}; }
    static Outcome Missing(std::string message) { return {Status::Unresolved, std::move(message)}; }
    static Outcome Invalid(std::string message) { return {Status::Invalid, std::move(message)}; }
};

using Action = std::function<Outcome(Session&)>;

enum class LineRole {
    SetUp,       // prepares the launch: only before time has passed
    PassesTime,  // frames run or the application starts again
    Plays,       // acts on the running game
    Checks,      // an expectation: counted, and usable after `until`
};

struct LineHandler {
    std::string keyword;  // one or two words
    LineRole role = LineRole::Plays;
    std::string usage;    // "wait S"
    std::string meaning;  // one line, for the interactive help
    // Reads the words after the keyword; false with the reason when they do not fit.
    std::function<bool(const Words& args, Action& action, std::string& error)> parse;
};

// In the order of the language reference.
const std::deque<LineHandler>& LineHandlers();
const LineHandler* FindLineHandler(const Words& words);

// A line read into its action. The keyword of `words` picks the handler: its first two
// words when a handler has them, else its first.
struct PreparedLine {
    const LineHandler* handler = nullptr;
    Action action;
};
bool PrepareLine(const Words& words, PreparedLine& out, std::string& error);

}  // namespace mobtown
