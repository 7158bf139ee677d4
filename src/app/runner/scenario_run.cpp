/*
 * Reads a scenario text line by line, then plays it on one Session and turns the outcome into a
 * result code and a message. Lines are prepared first, apart from those holding ${NAME}, which are
 * prepared just before they run because their values come from earlier lines. Play stops at the
 * first line that does not go through: the code is 1 for a failed or fatal line, 2 for a line,
 * option or folder that could not be used, and 0 for a full pass.
 */
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/runner/scenario.h"
#include "app/runner/scenario_values.h"
#include "platform/core/utf8.h"
#include "platform/device/data_dir.h"
#include "platform/scene/scene_file.h"

namespace mobtown {
namespace {

struct Line {
    int number = 0;
    std::string text;  // without its comment
    PreparedLine prepared;
    bool substitutes = false;  // holds ${NAME}: read once the names are known
};

// A folder of the run's own, removed when the run ends.
class TempDataDir {
  public:
    TempDataDir() {
        std::error_code ec;
        std::string pattern =
            (std::filesystem::temp_directory_path(ec) / "mobtown-run-XXXXXX").string();
        if (ec) pattern = "/tmp/mobtown-run-XXXXXX";
        // mkdtemp writes the chosen name over the X's in `pattern`, so the path is taken after it
        // succeeds. An empty path_ is the sign of failure that RunScenario checks.
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempDataDir() {
        // The error_code form keeps a failed removal from throwing out of a destructor, which
        // would end the program.
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// A line or message of several megabytes is shown by its start and its length.
std::string Shown(std::string_view text, const char* what) {
    constexpr size_t kLongest = 200;
    constexpr size_t kKept = 100;
    // A 250-byte ASCII line shows its first 100 bytes and "(the line is 250 bytes)"; one of 200
    // bytes or fewer is shown whole.
    if (text.size() <= kLongest) return Printable(text);
    size_t cut = 0;
    while (cut < text.size()) {
        // The cut falls between code points: a three-byte character starting at byte 99 would end
        // at 102, so 99 bytes are kept and no character is split.
        const size_t next = cut + NextCodePoint(text, cut).length;
        if (next > kKept) break;
        cut = next;
    }
    return Printable(text.substr(0, cut)) + "... (" + what + std::to_string(text.size()) +
           " bytes)";
}

std::string At(const std::string& file, const Line& line) {
    return Printable(file + ":" + std::to_string(line.number) + ": ") +
           Shown(line.text, "the line is ") + ": ";
}

std::string Message(const std::string& message) {
    return Shown(message, "the message is ");
}

bool Prepare(Line& line, std::string& error) {
    Words words;
    return SplitWords(line.text, words, error) && PrepareLine(words, line.prepared, error);
}

// Plays the lines on the session, up to the first that does not go through.
ScenarioResult PlayLines(Session& session, const RunOptions& options, const std::string& file,
                         std::vector<Line>& lines) {
    if (options.verbose) session.StreamLog();
    if (std::string error; !session.OpenAudioOut(error)) return {2, Printable(error) + "\n"};
    for (Line& line : lines) {
        if (options.verbose)
            std::fprintf(stderr, "%s> %s\n", GameTimeStamp().c_str(),
                         Shown(line.text, "the line is ").c_str());
        std::string error;
        if (line.substitutes) {
            std::string text = line.text;
            if (!session.Substitute(text, error))
                return {2, At(file, line) + Message(error) + "\n"};
            // The copy keeps `line.text` as written, so messages show ${NAME} rather than its
            // value.
            Line substituted{line.number, text, {}, false};
            if (!Prepare(substituted, error)) return {2, At(file, line) + Message(error) + "\n"};
            line.prepared = substituted.prepared;
        }
        const Outcome outcome = session.Run(line.prepared);
        switch (outcome.status) {
            case Status::Ok:
                continue;
            case Status::Failed:
                return {1, At(file, line) + Message(outcome.message) + "\n"};
            case Status::Unresolved:
            case Status::Invalid:
                return {2, At(file, line) + Message(outcome.message) + "\n"};
            case Status::Fatal:
                // The message goes out whole, without the shortening of Message(), since it can
                // tell what failed over several lines.
                return {1, At(file, line) + outcome.message + "\n"};
        }
    }
    // A run starts the application even when its lines never needed it.
    if (!session.ended())
        if (Outcome started = session.Running(); started.status != Status::Ok) {
            const bool fatal = started.status == Status::Fatal;  // it names what failed
            return {fatal ? 1 : 2, Printable(file) + ": " +
                                       (fatal ? "" : "the application did not start:\n") +
                                       started.message + "\n"};
        }
    return {0, std::to_string(session.passed()) + " passed, 0 failed\n"};
}

}  // namespace

ScenarioResult RunScenario(const RunOptions& options, const std::string& file,
                           std::string_view text, std::vector<LogLine>* log) {
    // Every line is read before anything runs, so a typo costs no play time.
    std::vector<Line> lines;
    int number = 0;
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        // The number goes up before blank lines are skipped, so messages match the file. A final
        // newline gives one more empty line, which is skipped too.
        ++number;
        Line line{number, std::string(StripComment(text.substr(start, end - start))), {}, false};
        start = end + 1;
        if (line.text.empty()) continue;
        line.substitutes = line.text.find("${") != std::string::npos;
        std::string error;
        if (!line.substitutes && !Prepare(line, error))
            return {2, At(file, line) + Message(error) + "\n"};
        lines.push_back(std::move(line));
    }

    // Declared before the session so that it is destroyed after it: the folder goes away once the
    // application no longer uses it.
    std::optional<TempDataDir> temp;
    std::string dataDir;
    if (options.dataDir) {
        dataDir = *options.dataDir;
        if (std::string problem = PrepareDataDir(dataDir); !problem.empty())
            return {2, Printable("--data-dir " + dataDir + ": " + problem) + "\n"};
    } else {
        temp.emplace();
        dataDir = temp->path();
        if (dataDir.empty())
            return {2, "cannot make a data folder for the run in the temporary folder\n"};
    }

    Session session(options, dataDir);
    ScenarioResult result = PlayLines(session, options, file, lines);
    // Copied while the session still exists, as the log belongs to its application.
    if (log) *log = session.app().run().log.Lines();
    return result;
}

ScenarioResult RunScenarioFile(const RunOptions& options, const std::string& path) {
    std::string text;
    std::vector<std::string> errors;
    // front() needs ReadTextFile to leave at least one error whenever it fails.
    if (!ReadTextFile(path, path, text, errors)) return {2, errors.front() + "\n"};
    return RunScenario(options, path, text);
}

}  // namespace mobtown
