/*
 * Turns the words of the command line into one call of a command and its exit code. RunCommandLine
 * picks the command by the first word; that command's function walks the remaining words once,
 * left to right, through Arguments, and fills an options struct. Arguments::Option says by its
 * return value whether the word was its own and by the error string whether the value was bad, so
 * callers look at both. A bad option ends the walk through Usage::Error with code 2, a help word
 * ends it with 0, and the game, the checks or the window start only after every word was accepted.
 */
#include "app/command_line.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/play.h"
#include "app/render/screen_renderer.h"
#include "app/runner/scenario.h"
#include "app/runner/scenario_values.h"
#include "app/tools/monkey.h"
#include "app/tools/validate.h"
#include "app/window/key_help.h"
#include "app/window/window_front_end.h"
#include "platform/services/remote_config.h"

namespace mobtown {
namespace {

constexpr std::string_view kUsage =
    "usage: mobtown COMMAND [OPTIONS]\n"
    "\n"
    "Mobtown, an open-city gangster game.\n"
    "\n"
    "commands:\n"
    "  play                 play the game: type lines of the scenario language\n"
    "  run FILE.scn         a scripted, deterministic play-through with checks\n"
    "  validate [FILE...]   load scene and template files and report every data error\n"
    "  monkey               random careless sessions through every scene, checking the\n"
    "                       game's invariants after every step\n"
    "  window               play the game in a desktop window (keyboard, mouse, controller)\n"
    "\n"
    "`mobtown COMMAND --help` lists the options of each command.\n";

// Run, Play, Monkey and Window print this straight after their own usage text. Those texts
// therefore end inside their options list, and this one carries no heading of its own.
constexpr std::string_view kGameOptions =
    "  --root DIR                 the game's folder with scenes/, resources/ and config/\n"
    "                             (default: the source tree this binary was built from)\n"
    "  --seed N                   seed of every random draw (default 0)\n"
    "  --memory-mb N              the device's memory in megabytes (default: this machine's)\n"
    "  --step SECONDS             length of one frame (default 1/60)\n"
    "  --remote-config PATH|URL   the remote configuration source\n"
    "                             (default: config/remote_config.json of the game)\n"
    "  --offline                  no network: configuration fetches and ad loads fail\n";

constexpr std::string_view kRunUsage =
    "usage: mobtown run FILE.scn [OPTIONS]\n"
    "\n"
    "Plays FILE.scn line by line and checks its expectations (see docs/scenarios.md).\n"
    "Exit code 0 when every line ran, 1 when an expectation failed or a scene did not load,\n"
    "2 for a line that cannot be parsed, a selector that names nothing, or bad options.\n"
    "\n"
    "options:\n"
    "  --data-dir DIR             where the save store lives (default: a new empty folder,\n"
    "                             removed at the end)\n";

constexpr std::string_view kPlayUsage =
    "usage: mobtown play [OPTIONS]\n"
    "\n"
    "Plays the game at the terminal: type lines of the scenario language one at a time\n"
    "(`help` lists them, `look` shows the screen, `wait S` and `frames N` let time pass,\n"
    "`quit` ends). After each line the changes on screen are shown; the game's log streams.\n"
    "\n"
    "options:\n"
    "  --data-dir DIR             where the save store lives (default: $MOBTOWN_DATA_DIR,\n"
    "                             else $XDG_DATA_HOME/mobtown, else ~/.local/share/mobtown)\n"
    "  --record FILE.scn          write the session as a scenario that `mobtown run` replays\n";

constexpr std::string_view kWindowUsage =
    "usage: mobtown window [OPTIONS]\n"
    "\n"
    "Plays the game in a desktop window: the city from above, every screen and ad, in real\n"
    "time. Minimising the window sends the game to the background, as leaving it does on a\n"
    "phone. Exit code 0 when the window is closed or the game quits, 1 when the game cannot\n"
    "start or no window can be opened, 2 for bad options.\n"
    "\n"
    "options:\n"
    "  --data-dir DIR             where the save store and screenshots live (default:\n"
    "                             $MOBTOWN_DATA_DIR, else $XDG_DATA_HOME/mobtown, else\n"
    "                             ~/.local/share/mobtown)\n"
    "  --fullscreen               fill the screen\n"
    "  --silent                   open no sound device\n"
    "  --audio-out FILE.wav       also write the sound a player hears (48 kHz stereo)\n"
    "  --size WxH                 the window's size (default 1280x720)\n"
    "  --scenario FILE            play FILE's lines of the scenario language first (set-up,\n"
    "                             `start SCENE`, waits), then the game is yours\n"
    "  --record FILE.scn          write the session as a scenario that `mobtown run` replays\n"
    "                             (F9 pins the state into it; closing the window ends it)\n"
    "  --demo                     the player bot plays the five story levels one after the\n"
    "                             other, from the first; any key, click or pad button takes\n"
    "                             over (not with --scenario or --record)\n";

// Lists --root itself because Validate does not take the shared game options and does not print
// their text.
constexpr std::string_view kValidateUsage =
    "usage: mobtown validate [--root DIR] [FILE...]\n"
    "\n"
    "Loads scene and template files as the game does and prints each error as\n"
    "FILE: LOCATION: MESSAGE. A file holding {\"template\": ...} is read as a template, any\n"
    "other as a scene. Without FILE: every scene of the build list and every template under\n"
    "resources/ of the game. Exit code 1 when there is any error, 0 otherwise.\n"
    "\n"
    "options:\n"
    "  --root DIR                 the game's folder (default: the source tree)\n";

// Holds a view and a reference, so it must not outlive the command name or the stream it was made
// with.
struct Usage {
    std::string_view command;
    std::ostream& err;
    // Returns the exit code for bad options, so that a parser can report and leave in one
    // statement. The message may quote words as they were typed, which is why it goes through
    // Printable.
    int Error(const std::string& message) const {
        err << "mobtown " << command << ": " << Printable(message) << "\n"
            << "see `mobtown " << command << " --help`\n";
        return 2;
    }
};

// Reads `--name VALUE` or `--name=VALUE` options and the other words, in order.
class Arguments {
  public:
    // `first` is 2 for every command: word 0 is the program and word 1 the command, so `mobtown
    // run a.scn` leaves only `a.scn` here.
    Arguments(int argc, char** argv, int first) {
        for (int i = first; i < argc; ++i) words_.emplace_back(argv[i]);
    }
    bool Done() const { return at_ >= words_.size(); }
    // True when the next word is the option `name`; `value` takes its value, if it has one.
    bool Option(std::string_view name, std::string* value, std::string& error) {
        // Reads the current word without a bounds check, so Done() must be false before Option,
        // Peek or Next is called.
        const std::string& word = words_[at_];
        if (word == name) {
            ++at_;
            if (!value) return true;
            // Returns true although the value is missing: the option was recognised, and false
            // would make the caller report it as unknown. With `--seed` as the last word, `error`
            // becomes "--seed needs a value". A following word is taken as the value whatever it
            // looks like, so `--root --offline` asks for a folder named `--offline`.
            if (Done()) return (error = std::string(name) + " needs a value"), true;
            *value = words_[at_++];
            return true;
        }
        // The `=` must stand right behind the name, so that a longer word with the same beginning
        // does not match. For `--seed=5` the name has 6 characters, word[6] is `=` and the value
        // is `5`; `--seed=` gives an empty value without an error. An option without a value does
        // not get here, so `--offline=1` is not matched.
        if (value && word.size() > name.size() && word.compare(0, name.size(), name) == 0 &&
            word[name.size()] == '=') {
            *value = word.substr(name.size() + 1);
            ++at_;
            return true;
        }
        // The position has not moved, so the caller can try the next option name on the same word.
        return false;
    }
    // The reference stays valid as long as this object does, because words_ does not change after
    // the constructor.
    const std::string& Next() { return words_[at_++]; }
    const std::string& Peek() const { return words_[at_]; }

  private:
    std::vector<std::string> words_;
    size_t at_ = 0;
};

bool IsHelp(std::string_view word) {
    return word == "--help" || word == "-h";
}

// The options run and play share; false when the next word is none of them.
bool GameOption(Arguments& args, RunOptions& options, std::string& error) {
    // Monkey and Window call this too. True means only that the word was one of these options;
    // `error` tells whether its value was good. Each branch stores a value even after an error,
    // and the callers return before using it. Checking that `error` is still empty keeps the first
    // message, such as "needs a value", from being replaced by a later one.
    std::string value;
    if (args.Option("--root", &value, error)) {
        // With an error code the query returns false for a path it cannot read, instead of
        // throwing, so that case also ends as "not a folder".
        std::error_code ec;
        if (error.empty() && !std::filesystem::is_directory(value, ec))
            error = "--root " + value + ": not a folder";
        options.root = value;
    } else if (args.Option("--data-dir", &value, error)) {
        // Only an empty value is refused here, as in `--data-dir=`; whether the folder exists is
        // not looked at.
        if (error.empty() && value.empty()) error = "--data-dir needs a folder";
        options.dataDir = value;
    } else if (args.Option("--seed", &value, error)) {
        // The upper bound is that of a signed 64-bit number, so the cast below cannot change the
        // value, though the upper half of the unsigned range cannot be typed.
        auto seed = ParseWhole(value, 0, INT64_MAX);
        if (error.empty() && !seed)
            error = "--seed takes a whole number from 0, not \"" + value + "\"";
        options.seed = static_cast<std::uint64_t>(seed.value_or(0));
    } else if (args.Option("--memory-mb", &value, error)) {
        // The upper bound 1 << 24 is 16777216 megabytes, which fits the int the value is cast to.
        auto megabytes = ParseWhole(value, 1, 1 << 24);
        if (error.empty() && !megabytes)
            error = "--memory-mb takes a whole number of megabytes from 1, not \"" + value + "\"";
        options.memoryMb = static_cast<int>(megabytes.value_or(1));
    } else if (args.Option("--step", &value, error)) {
        // A tenth of a millisecond already makes `wait 1` ten thousand frames.
        constexpr double kShortestStep = 1e-4;
        // The test for a missing number comes first in the condition below, since the comparisons
        // read through `step`.
        auto step = ParseNumber(value);
        if (error.empty() && (!step || *step < kShortestStep || *step > 1))
            error = "--step takes seconds from 0.0001 to 1, not \"" + value + "\"";
        options.step = step.value_or(1.0 / 60);
    } else if (args.Option("--remote-config", &value, error)) {
        // Decided before the path is made absolute, because an address must reach ParseHttpSource
        // as typed. A relative file is resolved against the current folder: `rc.json` typed in
        // /tmp becomes /tmp/rc.json. An empty value is left empty so that the check below can
        // refuse it.
        const bool address = IsRemoteAddress(value);
        std::string why;
        std::error_code ec;
        // A file named on the command line is where the person typing it sees it.
        if (!address && !value.empty()) value = std::filesystem::absolute(value, ec).string();
        if (error.empty() && value.empty())
            error = "--remote-config needs a file or an http:// address";
        else if (error.empty() && address && !ParseHttpSource(value, why))
            error = "--remote-config " + value + ": " + why;
        options.remoteConfig = value;
    } else if (args.Option("--offline", nullptr, error)) {
        options.offline = true;
    } else {
        // No Option call has moved the position, so the caller can still Peek at the word and name
        // it in its message.
        return false;
    }
    return true;
}

// "1280x720": a picture size from 16 to 8192 pixels a side.
bool ParseScreenSize(const std::string& text, int& width, int& height) {
    // Splits at the first `x`: "1280x720" gives "1280" and "720", while "1280" alone has no `x`
    // and fails.
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    auto w = ParseWhole(text.substr(0, x), 16, 8192), h = ParseWhole(text.substr(x + 1), 16, 8192);
    // Both sides are checked before either is stored, so a size such as "1280x4" leaves the
    // caller's width and height as they were.
    if (!w || !h) return false;
    width = static_cast<int>(*w);
    height = static_cast<int>(*h);
    return true;
}

// `--shots DIR`: the folder is made when missing, and named absolutely in messages.
bool ShotsFolder(std::string& dir, std::string& error) {
    std::error_code ec;
    if (dir.empty()) return (error = "--shots needs a folder"), false;
    // Makes missing parents as well, and a folder that is already there is no error. The check
    // that follows looks at what is really at the path.
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir, ec))
        return (error = "--shots " + dir + ": cannot make the folder"), false;
    // Done last, so that the error messages above name the folder as it was typed.
    dir = std::filesystem::absolute(dir, ec).string();
    return true;
}

int Run(Arguments& args, std::ostream& out, std::ostream& err) {
    const Usage usage{"run", err};
    RunOptions options;
    std::vector<std::string> files;
    while (!args.Done()) {
        // New for each word, so an error or value from an earlier option cannot be mistaken for
        // this one's.
        std::string error;
        std::string value;
        // Looked at before the options, so help works after good options, as in `run --verbose
        // --help`. A bad option further left is reported first, and in `run --shots --help` the
        // word is taken as the folder's name.
        if (IsHelp(args.Peek())) {
            out << kRunUsage << kGameOptions
                << "  --verbose                  echo each line with the game time and stream the "
                   "log\n"
                   "  --shots DIR                `shot NAME` lines write DIR/NAME.png (made when "
                   "missing)\n"
                   "  --screen WxH               the size of those pictures (default 1280x720)\n"
                   "  --audio-out FILE.wav       writes the sound a player would hear (48 kHz "
                   "stereo)\n"
                   "  --max-frames N             the most frames one `wait` or `until` line may\n"
                   "                             run (default 10000000)\n";
            return 0;
        }
        if (args.Option("--max-frames", &value, error)) {
            auto most = ParseWhole(value, 1, INT64_MAX);
            if (error.empty() && !most)
                error = "--max-frames takes a whole number from 1, not \"" + value + "\"";
            if (!error.empty()) return usage.Error(error);
            // Reading through `most` is sound here, because a missing number has set `error` and
            // returned on the line above.
            options.maxFrames = *most;
            continue;
        }
        if (args.Option("--verbose", nullptr, error)) {
            options.verbose = true;
            continue;
        }
        if (args.Option("--shots", &value, error)) {
            if (error.empty()) ShotsFolder(value, error);
            if (!error.empty()) return usage.Error(error);
            options.shotsDir = value;
            // The runner is handed its picture writer together with the folder; without --shots
            // this function sets neither.
            options.writeShot = WriteShot;
            continue;
        }
        if (args.Option("--audio-out", &value, error)) {
            if (error.empty() && value.empty()) error = "--audio-out needs a file";
            if (!error.empty()) return usage.Error(error);
            options.audioOut = value;
            continue;
        }
        if (args.Option("--screen", &value, error)) {
            if (error.empty() && !ParseScreenSize(value, options.screenWidth, options.screenHeight))
                error =
                    "--screen takes WIDTHxHEIGHT, 16 to 8192 pixels each, not \"" + value + "\"";
            if (!error.empty()) return usage.Error(error);
            continue;
        }
        if (GameOption(args, options, error)) {
            if (!error.empty()) return usage.Error(error);
            continue;
        }
        // Comes after all the option tests, so any word still starting with a dash is unknown. A
        // lone `-` is let through as a file name.
        if (args.Peek().rfind("-", 0) == 0 && args.Peek() != "-")
            return usage.Error("unknown option " + args.Peek());
        files.push_back(args.Next());
    }
    // Counted after the loop, so the file may stand before, between or after the options. None and
    // several get different messages.
    if (files.size() != 1)
        return usage.Error(files.empty() ? "which scenario file?" : "one scenario file at a time");
    // The whole output goes to one stream, picked by the exit code, and the code is returned as
    // the runner gave it.
    ScenarioResult result = RunScenarioFile(options, files[0]);
    (result.exitCode == 0 ? out : err) << result.output;
    return result.exitCode;
}

int Play(Arguments& args, std::ostream& out, std::ostream& err) {
    const Usage usage{"play", err};
    RunOptions options;
    std::string record;
    while (!args.Done()) {
        std::string error;
        if (IsHelp(args.Peek())) {
            out << kPlayUsage << kGameOptions;
            return 0;
        }
        // An empty `record` means no recording, so `--record=` has to be refused rather than
        // passed on as if the option were absent.
        if (args.Option("--record", &record, error)) {
            if (error.empty() && record.empty()) error = "--record needs a file";
            if (!error.empty()) return usage.Error(error);
            continue;
        }
        // Play takes no plain words, so anything that is not a shared option is an error here, a
        // file name included.
        if (!GameOption(args, options, error))
            return usage.Error("unknown argument " + args.Peek());
        if (!error.empty()) return usage.Error(error);
    }
    // The fourth argument tells whether lines come from a terminal; it is false when the input is
    // a pipe or a file.
    return RunPlay(options, std::cin, out, ::isatty(STDIN_FILENO) == 1, record);
}

constexpr std::string_view kMonkeyUsage =
    "usage: mobtown monkey [--sessions N] [--seed S] [--minutes M] [OPTIONS]\n"
    "\n"
    "Plays N random sessions (default 100) as a careless player would: taps on whatever is\n"
    "on screen, drags, typing, leaving and coming back, restarts, crashes, remote switches\n"
    "and ad outcomes. After every step it checks that no error line outside the known ones\n"
    "was logged, the store holds every saved key with its type, the coins are never negative\n"
    "nor changed without a log line naming why, and the time scale is 1 or 0.4. Session k\n"
    "plays seed S + k (default S 1); --minutes M starts no session after M minutes. The\n"
    "first session that breaks an invariant prints its seed and its lines, which\n"
    "`mobtown run` replays, and the exit code is 1.\n"
    "\n"
    "options:\n"
    "  --steps N                  lines each session plays (default 60)\n";

int Monkey(Arguments& args, std::ostream& out, std::ostream& err) {
    const Usage usage{"monkey", err};
    MonkeyOptions options;
    // The shared --seed option writes to run.seed, and the end of this function copies that back
    // to options.seed. Starting from the monkey's own default keeps it when no --seed is given;
    // without this line the default of RunOptions would replace it.
    options.run.seed = options.seed;
    while (!args.Done()) {
        std::string error, value;
        if (IsHelp(args.Peek())) {
            out << kMonkeyUsage << kGameOptions;
            return 0;
        }
        if (args.Option("--sessions", &value, error)) {
            const auto sessions = ParseWhole(value, 1, 1000000000);
            if (error.empty() && !sessions)
                error =
                    "--sessions takes a whole number from 1 to 1000000000, not \"" + value + "\"";
            options.sessions = static_cast<long>(sessions.value_or(1));
        } else if (args.Option("--steps", &value, error)) {
            const auto steps = ParseWhole(value, 1, 100000);
            if (error.empty() && !steps)
                error = "--steps takes a whole number from 1 to 100000, not \"" + value + "\"";
            options.steps = static_cast<int>(steps.value_or(1));
        } else if (args.Option("--minutes", &value, error)) {
            const auto minutes = ParseNumber(value);
            // Zero is refused but fractions are allowed: 0.5 passes, 0 and 100001 do not.
            if (error.empty() && (!minutes || *minutes <= 0 || *minutes > 100000))
                error = "--minutes takes minutes above 0 and up to 100000, not \"" + value + "\"";
            options.minutes = minutes.value_or(1);
        } else if (!GameOption(args, options.run, error)) {
            return usage.Error("unknown argument " + args.Peek());
        }
        // One check serves every branch above, the shared options included, so the fallback values
        // they stored are not used after an error.
        if (!error.empty()) return usage.Error(error);
    }
    // Must follow the loop, when run.seed holds either the typed seed or the default put there at
    // the start.
    options.seed = options.run.seed;
    return RunMonkey(options, out);
}

int Window(Arguments& args, std::ostream& out, std::ostream& err) {
    const Usage usage{"window", err};
    WindowOptions options;
    while (!args.Done()) {
        std::string error, value;
        if (IsHelp(args.Peek())) {
            out << kWindowUsage << kGameOptions << "\nkeys:\n";
            for (const auto& [keys, meaning] : kKeyHelp) {
                std::string left = keys;
                // Pads the keys to a column of 26 characters but leaves at least one space: 10
                // characters grow to 26, while 30 grow to 31 and push their meaning to the right.
                left.resize(std::max<size_t>(left.size() + 1, 26), ' ');
                out << "  " << left << meaning << "\n";
            }
            return 0;
        }
        if (args.Option("--fullscreen", nullptr, error)) {
            options.fullscreen = true;
        } else if (args.Option("--silent", nullptr, error)) {
            options.silent = true;
        } else if (args.Option("--audio-out", &value, error)) {
            if (error.empty() && value.empty()) error = "--audio-out needs a file";
            options.game.audioOut = value;
        } else if (args.Option("--size", &value, error)) {
            // On failure the width and height keep their earlier values, and the message goes out
            // through the common check below.
            if (error.empty() && !ParseScreenSize(value, options.width, options.height))
                error = "--size takes WIDTHxHEIGHT, 16 to 8192 pixels each, not \"" + value + "\"";
        } else if (args.Option("--scenario", &value, error)) {
            if (error.empty() && value.empty()) error = "--scenario needs a file";
            options.scenario = value;
        } else if (args.Option("--record", &value, error)) {
            // Opening for append tries the path while options are still being read, before a
            // window opens. It makes a missing file and leaves the content of an existing one
            // alone; the temporary stream closes at once. An empty name cannot be opened and gets
            // the same message.
            if (error.empty() && !std::ofstream(value, std::ios::app))
                error = "--record " + value + ": cannot write the recording";
            options.record = value;
        } else if (args.Option("--demo", nullptr, error)) {
            options.demo = true;
        } else if (!GameOption(args, options.game, error)) {
            return usage.Error("unknown argument " + args.Peek());
        }
        if (!error.empty()) return usage.Error(error);
    }
    // The bot's play is no player's session to replay, and the demo makes its own start.
    if (options.demo && !options.record.empty())
        return usage.Error("--demo cannot be recorded: leave out --record");
    // Both demo checks wait until the loop is over, so the order of --demo, --record and
    // --scenario on the command line does not matter.
    if (options.demo && options.scenario)
        return usage.Error("--demo starts the first level itself: leave out --scenario");
    // Only `err` is passed on; in this command `out` serves the help text alone.
    return RunWindow(options, err);
}

int Validate(Arguments& args, std::ostream& out, std::ostream& err) {
    const Usage usage{"validate", err};
    // The default is fixed when the program is built. Option writes straight into this string, so
    // a --root on the command line replaces it, and with several the last one counts.
    std::string root = MOBTOWN_ROOT;
    std::vector<std::string> files;
    while (!args.Done()) {
        std::string error;
        if (IsHelp(args.Peek())) {
            out << kValidateUsage;
            return 0;
        }
        if (args.Option("--root", &root, error)) {
            std::error_code ec;
            if (error.empty() && !std::filesystem::is_directory(root, ec))
                error = "--root " + root + ": not a folder";
            if (!error.empty()) return usage.Error(error);
            continue;
        }
        // There is no exception for a lone `-` here, unlike in Run: it is reported as an unknown
        // option.
        if (args.Peek().rfind("-", 0) == 0) return usage.Error("unknown option " + args.Peek());
        files.push_back(args.Next());
    }
    size_t checked = 0;
    // `files` may be empty, which the usage text describes as checking the whole game. `checked`
    // is passed in for the count printed below.
    const std::vector<std::string> errors = ValidateFiles(root, files, checked);
    // The errors are this command's result, so they go to `out`; only bad options are written to
    // `err`.
    for (const std::string& e : errors) out << e << "\n";
    if (errors.empty())
        out << checked << (checked == 1 ? " file" : " files") << " checked, no errors\n";
    return errors.empty() ? 0 : 1;
}

}  // namespace

int RunCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err) {
    // Usage that was not asked for goes to `err` with code 2; the same text asked for with --help
    // goes to `out` with code 0.
    if (argc < 2) {
        err << kUsage;
        return 2;
    }
    const std::string_view command = argv[1];
    if (IsHelp(command)) {
        out << kUsage;
        return 0;
    }
    Arguments args(argc, argv, 2);
    // Names must match exactly, since each function prints its usage errors under its own fixed
    // name. Anything else falls through to the unknown command below.
    if (command == "run") return Run(args, out, err);
    if (command == "play") return Play(args, out, err);
    if (command == "validate") return Validate(args, out, err);
    if (command == "monkey") return Monkey(args, out, err);
    if (command == "window") return Window(args, out, err);
    err << "mobtown: unknown command \"" << Printable(command) << "\"\n\n" << kUsage;
    return 2;
}

// Binds the standard streams; the overload above takes them as parameters, so a caller can collect
// the output instead. Play still reads its lines from std::cin in both cases.
int RunCommandLine(int argc, char** argv) {
    return RunCommandLine(argc, argv, std::cout, std::cerr);
}

}  // namespace mobtown
