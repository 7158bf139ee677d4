// Lines that let time pass or move the application through its life.
#include "app/runner/scenario_builtin_lines.h"
#include "app/runner/scenario_session.h"
#include "app/runner/scenario_values.h"

namespace mobtown {
namespace {

// The longest stretch one line may ask for: a day of real time.
constexpr double kMaxSeconds = 86400;
// Bounds the number a `frames` line may give. RunOptions::maxFrames starts at the same value but
// is a separate limit that can be changed. A day in steps of 1/60 s is 5184000 frames, so the
// longest `wait` fits under it at the default step.
constexpr long long kMaxFrames = 10'000'000;

// Both ends of the range are accepted. `out` is written only on success, so a caller's default
// survives a refused word.
bool Seconds(const Word& word, double& out, std::string& error) {
    auto seconds = ParseNumber(word.text);
    if (!seconds || *seconds < 0 || *seconds > kMaxSeconds)
        return (error =
                    "expected seconds from 0 to " + std::to_string(static_cast<int>(kMaxSeconds))),
               false;
    out = *seconds;
    return true;
}

bool NoArgs(const Words& args, std::string& error) {
    if (args.empty()) return true;
    error = "this line takes nothing more";
    return false;
}

// `wait 0` is accepted. The line holds only the number; cutting it into frames is left to
// Session::Pass, which knows the step.
bool WaitLine(const Words& args, Action& action, std::string& error) {
    double seconds = 0;
    if (args.size() != 1) return (error = "expected seconds"), false;
    if (!Seconds(args[0], seconds, error)) return false;
    action = [seconds](Session& s) { return s.Pass(seconds); };
    return true;
}

bool FramesLine(const Words& args, Action& action, std::string& error) {
    auto count = args.size() == 1 ? ParseWhole(args[0].text, 0, kMaxFrames) : std::nullopt;
    if (!count)
        return (error = "expected a number of frames from 0 to " + std::to_string(kMaxFrames)),
               false;
    action = [n = *count](Session& s) { return s.Frames(n); };
    return true;
}

// Splits off an optional `within S`, then prepares the rest as the body of an `expect` line, so
// both lines understand the same checks. A malformed body is therefore refused while the line is
// read, before any frame runs.
bool UntilLine(const Words& args, Action& action, std::string& error) {
    Words body = args;
    double within = 120;
    // Three words are needed so that at least one is left for the body: `A within 5` gives body
    // `A` and 5 s, while a bare `within 5` is taken as the body itself. Quoting "within" also
    // keeps it in the body.
    if (body.size() >= 3 && body[body.size() - 2].text == "within" &&
        !body[body.size() - 2].quoted) {
        if (!Seconds(body.back(), within, error)) return false;
        body.resize(body.size() - 2);
    }
    if (body.empty()) return (error = "expected what to wait for"), false;
    Words line{Word{"expect"}};
    line.insert(line.end(), body.begin(), body.end());
    PreparedLine check;
    if (!PrepareLine(line, check, error)) return false;
    // RunUntil repeats the action until it holds, so only a line that checks may go in.
    if (check.handler->role != LineRole::Checks)
        return (error = "`until` takes what an `expect` line checks"), false;
    // Copies the check's action, since the PreparedLine is local to this function.
    action = [check = check.action, within](Session& s) {
        Outcome outcome = s.RunUntil(check, within);
        // Session::Run does not see an `expect` line here, so the check is counted by hand, and
        // only once however many frames it took.
        if (outcome.status == Status::Ok) s.CountCheck();
        return outcome;
    };
    return true;
}

// The sign is required: `rfind` from position 0 matches only at the start, so `+01:00:00` passes
// and `01:00:00` is refused before the span is parsed.
bool ClockJump(const Words& args, Action& action, std::string& error) {
    if (args.size() != 1 || (args[0].text.rfind('+', 0) != 0 && args[0].text.rfind('-', 0) != 0))
        return (error = "expected +HH:MM:SS or -HH:MM:SS"), false;
    auto span = TimeSpan::Parse(args[0].text, &error);
    if (!span) return false;
    action = [span = *span](Session& s) {
        s.app().run().clock.Jump(span);
        return Outcome::Done();
    };
    return true;
}

// Shared by `background` and `foreground`, which differ only in the flag. The action uses the
// engine directly instead of going through Running(), so the application must be up when it runs.
bool Background(const Words& args, Action& action, std::string& error, bool background) {
    if (!NoArgs(args, error)) return false;
    action = [background](Session& s) {
        s.engine().SetBackground(background);
        return Outcome::Done();
    };
    return true;
}

}  // namespace

// The clock, background and foreground lines have the role Plays because they change state without
// running frames themselves. Restart, crash and quit count as passing time.
std::vector<LineHandler> TimeLines() {
    const LineRole time = LineRole::PassesTime;
    const LineRole plays = LineRole::Plays;
    return {
        {"wait", time, "wait S", "S seconds of real time pass", WaitLine},
        {"frames", time, "frames N", "N frames run", FramesLine},
        {"until", time, "until BODY [within S]",
         "frames run until `expect BODY` holds (default within 120 s)", UntilLine},
        {"clock", plays, "clock +HH:MM:SS",
         "the device's clock jumps forward (or back with -); game time stays", ClockJump},
        {"background", plays, "background", "the player leaves the application",
         [](const Words& a, Action& act, std::string& e) { return Background(a, act, e, true); }},
        {"foreground", plays, "foreground", "the player comes back",
         [](const Words& a, Action& act, std::string& e) { return Background(a, act, e, false); }},
        {"restart", time, "restart", "the application quits normally and starts again",
         [](const Words& a, Action& act, std::string& e) {
             // The action is filled in before the arguments are checked, so a refused line leaves
             // it set; the returned false is what counts. The crash and quit entries work the same
             // way.
             act = [](Session& s) { return s.Restart(); };
             return NoArgs(a, e);
         }},
        {"crash", time, "crash",
         "the process dies without flushing and the application starts again",
         [](const Words& a, Action& act, std::string& e) {
             act = [](Session& s) { return s.Crash(); };
             return NoArgs(a, e);
         }},
        {"quit", time, "quit", "the application quits normally; the scenario ends here",
         [](const Words& a, Action& act, std::string& e) {
             // Quit returns nothing, so the outcome is supplied here; Restart and Crash give their
             // own, which can report a failed launch.
             act = [](Session& s) {
                 s.Quit();
                 return Outcome::Done();
             };
             return NoArgs(a, e);
         }},
    };
}

}  // namespace mobtown
