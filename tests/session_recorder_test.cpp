// A session played at the terminal with --record, replayed by the runner on the game's own
// scenes: the recording passes, two replays end in the same state, and a recording edited
// to play otherwise stops at the first check it no longer meets.
#include "app/record/session_recorder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "app/command_line.h"
#include "app/play.h"
#include "app/runner/scenario.h"
#include "scene_run.h"

namespace mobtown {
namespace {

namespace fs = std::filesystem;

// Level 1 from its intro: skip, instructions, the walk to the car on the stick, into the
// car, engine on, a drive with a turn, a pin on the way, a pause and a resume, the end.
constexpr const char* kSession = R"(prefs TotalCash int 1500
start "Gangster Mode" level 0
until active AnimationsHandler.SkipBton within 10
wait 1
press AnimationsHandler.SkipBtonFn
until enabled GameManager within 10
press GameManager.InsPnlOk
input move 0 -1
until active GameManager.CarEnterButton within 10
input move 0 0
press GameManager.CarEnterFn
press GameManager.EngineBtnCor
input drive 1 0
wait 1.5
input drive 1 0.4
wait 0.51
input drive 0 0
pin
press GameManager.PauseFn
wait 0.5
press GameManager.ResumeFn
input drive 1 0
wait 1
)";

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The last block of checks: from the comment that opens it to the end.
std::string LastPin(const std::string& recording) {
    const size_t at = recording.rfind("# The state ");
    return at == std::string::npos ? std::string() : recording.substr(recording.find('\n', at));
}

class SessionRecorderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::path(::testing::TempDir()) / "mobtown-record-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Plays `session` at the terminal on a new data folder, recording into `file`.
    std::string Play(const std::string& session, const fs::path& file) {
        RunOptions options;
        options.dataDir = NewFolder().string();
        std::istringstream in(session);
        std::ostringstream out;
        EXPECT_EQ(RunPlay(options, in, out, false, file.string()), 0) << out.str();
        return out.str();
    }
    ScenarioResult Replay(const fs::path& file) {
        RunOptions options;
        options.dataDir = NewFolder().string();
        return RunScenarioFile(options, file.string());
    }
    fs::path NewFolder() {
        fs::path folder = dir_ / ("data" + std::to_string(++folders_));
        fs::create_directories(folder);
        return folder;
    }

    fs::path dir_;
    int folders_ = 0;
};

TEST_F(SessionRecorderTest, ARecordedSessionReplaysWithEveryPinHolding) {
    const fs::path file = dir_ / "session.scn";
    Play(kSession, file);
    const std::string recording = Read(file);
    // The start as the game found it, time in whole steps, the taps as they were made.
    for (const char* line :
         {"seed 0\n", "clock set 2026-01-01T12:00:00\n", "prefs TotalCash int 1500\n",
          "start \"Gangster Mode\" level 0\n", "remote AllAds=true",
          // The hands are read before the frame after they changed, the taps between frames.
          "input move 0 -1\nframes 263\npress GameManager.CarEnterFn\n"
          "press GameManager.EngineBtnCor\ninput move 0 0\ninput drive 1 0\nframes 90\n"
          "input drive 1 0.400000006\nframes 30\nwait 0.010000000000000009\n",
          "expect field /World/PlayerCars/Car1.position ", "expect pref TotalCash 1500\n",
          "expect engine scene \"Gangster Mode\"\n", "expect active /Canvas/UI\n",
          "expect inactive /Canvas/Panels/PauseMenu\n"})
        EXPECT_NE(recording.find(line), std::string::npos) << line << " in\n" << recording;
    EXPECT_EQ(recording.find("until"), std::string::npos) << recording;
    // Two blocks: the `pin` and the end.
    size_t pins = 0;
    for (const std::string& line : Lines(recording)) pins += line.rfind("# The state ", 0) == 0;
    EXPECT_EQ(pins, 2u);

    const ScenarioResult replay = Replay(file);
    EXPECT_EQ(replay.exitCode, 0) << replay.output;
    EXPECT_NE(replay.output.find(" passed, 0 failed"), std::string::npos) << replay.output;
}

TEST_F(SessionRecorderTest, TheHandbrakeIsRecordedAndTheReplayEndsWhereThePlayDid) {
    // The drive of the session with the handbrake pulled in the turn.
    std::string session = kSession;
    const std::string turn = "input drive 1 0.4\n";
    session.replace(session.find(turn), turn.size(),
                    turn + "input handbrake on\nwait 0.5\ninput handbrake off\n");
    const fs::path file = dir_ / "handbrake.scn";
    Play(session, file);
    const std::string recording = Read(file);
    for (const char* line : {"input handbrake on\nframes 30\n", "input handbrake off\n"})
        EXPECT_NE(recording.find(line), std::string::npos) << line << " in\n" << recording;
    // The pins check where the car went: without the handbrake it ends elsewhere.
    const ScenarioResult replay = Replay(file);
    EXPECT_EQ(replay.exitCode, 0) << replay.output;
    std::string without = recording;
    for (const char* line : {"input handbrake on\n", "input handbrake off\n"})
        without.erase(without.find(line), std::string(line).size());
    std::ofstream(dir_ / "without.scn") << without;
    EXPECT_NE(Replay(dir_ / "without.scn").exitCode, 0) << "the handbrake changed the drive";
}

TEST_F(SessionRecorderTest, TwoReplaysEndInTheSameState) {
    const fs::path file = dir_ / "session.scn";
    Play(kSession, file);
    // Each replay, played again with a recorder, pins its end state to the last digit.
    const fs::path first = dir_ / "first.scn", second = dir_ / "second.scn";
    Play(Read(file), first);
    Play(Read(file), second);
    const std::string end = LastPin(Read(first));
    ASSERT_FALSE(end.empty());
    EXPECT_EQ(end, LastPin(Read(second)));
    EXPECT_EQ(end, LastPin(Read(file)));
}

// A replay that goes another way stops at the first line it cannot play as recorded: a
// pinned check it misses, or a tap on a button that is not there.
TEST_F(SessionRecorderTest, AnEditedRecordingStopsWhereItFirstGoesAnotherWay) {
    const fs::path file = dir_ / "session.scn";
    Play(kSession, file);
    const std::vector<std::string> lines = Lines(Read(file));
    struct Edit {
        std::string line, replacement;  // an empty replacement drops the line
        std::string failing;  // the line the replay stops at; empty: the first pinned check
    };
    const Edit edits[] = {
        {"input drive 1 0.400000006", "input drive 1 -0.400000006", ""},
        {"prefs TotalCash int 1500", "prefs TotalCash int 900", "expect pref TotalCash 1500"},
        {"press GameManager.CarEnterFn", "", "press GameManager.EngineBtnCor"},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.line);
        std::vector<std::string> edited;
        for (const std::string& line : lines)
            if (line != edit.line)
                edited.push_back(line);
            else if (!edit.replacement.empty())
                edited.push_back(edit.replacement);
        ASSERT_NE(edited, lines) << "the line to edit was not there";
        // The first line of the edited file that reads as the failing one.
        size_t expected = 0;
        for (size_t i = 0; i < edited.size() && !expected; ++i)
            if (edit.failing.empty() ? edited[i].rfind("# The state ", 0) == 0
                                     : edited[i] == edit.failing)
                expected = edit.failing.empty() ? i + 2 : i + 1;
        ASSERT_GT(expected, 0u);
        ASSERT_LE(expected, edited.size());
        const std::string failing = edited[expected - 1];
        const fs::path changed = dir_ / "changed.scn";
        {
            std::ofstream out(changed);
            for (const std::string& line : edited) out << line << "\n";
        }
        const ScenarioResult replay = Replay(changed);
        EXPECT_EQ(replay.exitCode, 1);
        const std::string where =
            changed.string() + ":" + std::to_string(expected) + ": " + failing + ": ";
        EXPECT_EQ(replay.output.rfind(where, 0), 0u) << replay.output;
    }
}

TEST_F(SessionRecorderTest, ARecordingThatCannotBeWrittenStopsThePlayAtOnce) {
    RunOptions options;
    options.dataDir = NewFolder().string();
    std::istringstream in("frames 1\n");
    std::ostringstream out;
    EXPECT_EQ(RunPlay(options, in, out, false, (dir_ / "no-such-folder" / "x.scn").string()), 2);
    EXPECT_NE(out.str().find("cannot write the recording"), std::string::npos) << out.str();
}

// --record takes a new file or a regular one, never one of the data folder's own files,
// and never writes through a link, into a device or a pipe; what it refuses is left as
// it was.
TEST_F(SessionRecorderTest, ARecordingGoesOnlyIntoANewOrRegularFileOfItsOwn) {
    const fs::path data = NewFolder();
    {
        RunOptions options;
        options.dataDir = data.string();
        std::istringstream in("prefs TotalCash int 700\nframes 1\n");
        std::ostringstream out;
        ASSERT_EQ(RunPlay(options, in, out, false, ""), 0) << out.str();
    }
    const std::string saved = Read(data / "prefs.json");
    ASSERT_NE(saved.find("700"), std::string::npos);
    const fs::path target = dir_ / "kept.txt";
    std::ofstream(target) << "kept";
    fs::create_symlink(target, dir_ / "link.scn");
    fs::create_symlink("/dev/null", dir_ / "null.scn");
    ASSERT_EQ(::mkfifo((dir_ / "pipe.scn").c_str(), 0644), 0);
    fs::create_directories(dir_ / "folder.scn");
    fs::create_hard_link(data / "prefs.json", dir_ / "second-name.scn");
    struct Case {
        fs::path path;
        const char* refusal;  // nullptr: recorded
    };
    const Case cases[] = {
        {dir_ / "new.scn", nullptr},
        {dir_ / "kept.txt", nullptr},
        {dir_ / "link.scn", "is a link"},
        {dir_ / "null.scn", "is a link"},
        {dir_ / "pipe.scn", "not a regular file"},
        {dir_ / "folder.scn", "not a regular file"},
        {data / "prefs.json", "one of the data folder's own files"},
        {data / "prefs.json.bak", "one of the data folder's own files"},
        {dir_ / "second-name.scn", "one of the data folder's own files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        RunOptions options;
        options.dataDir = data.string();
        std::istringstream in("frames 1\n");
        std::ostringstream out;
        // A pipe nobody reads must not hang the test: the play runs aside, with a deadline.
        std::promise<int> played;
        std::future<int> done = played.get_future();
        std::thread([&] { played.set_value(RunPlay(options, in, out, false, c.path.string())); })
            .detach();
        ASSERT_EQ(done.wait_for(std::chrono::seconds(20)), std::future_status::ready)
            << "the play hangs";
        const int exitCode = done.get();
        if (c.refusal) {
            EXPECT_EQ(exitCode, 2);
            EXPECT_NE(out.str().find(c.refusal), std::string::npos) << out.str();
        } else {
            EXPECT_EQ(exitCode, 0) << out.str();
            EXPECT_EQ(Read(c.path).rfind("# A session recorded by mobtown", 0), 0u);
        }
    }
    EXPECT_EQ(Read(data / "prefs.json"), saved);
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.scn"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "null.scn"));
    EXPECT_TRUE(fs::is_fifo(dir_ / "pipe.scn"));
    EXPECT_EQ(Read(target).rfind("# A session recorded by mobtown", 0), 0u)
        << "the regular file itself was recorded into";
    // Nothing else is left in the folder: no temporary file.
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_))
        EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << entry.path();
}

// Ended by SIGTERM or Ctrl-C, a recorded play writes what was played until then, not only
// what was pinned before.
TEST_F(SessionRecorderTest, ASignalEndsTheRecordingWithWhatWasPlayed) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        const fs::path file = dir_ / ("signal" + std::to_string(signal) + ".scn");
        int input[2];
        ASSERT_EQ(::pipe(input), 0);
        const std::string data = NewFolder().string();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::dup2(input[0], STDIN_FILENO);
            ::close(input[0]);
            ::close(input[1]);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            ::execl(MOBTOWN_BINARY, MOBTOWN_BINARY, "play", "--data-dir", data.c_str(),
                    "--record", file.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(input[0]);
        const std::string lines = "frames 7\n";
        ASSERT_EQ(::write(input[1], lines.data(), lines.size()),
                  static_cast<ssize_t>(lines.size()));
        // The lines are played once the file shows the launch; then the signal comes.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        ::kill(child, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(input[1]);
        const std::string recording = Read(file);
        EXPECT_NE(recording.find("\nframes 7\n"), std::string::npos) << recording;
        EXPECT_NE(recording.find("# The state "), std::string::npos) << recording;
    }
}

// A play refused before it starts leaves no recording file behind.
TEST_F(SessionRecorderTest, ARefusedRecordingLeavesNoFile) {
    const fs::path file = dir_ / "demo.scn";
    std::vector<std::string> words = {"mobtown", "window", "--record", file.string(), "--demo"};
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    std::ostringstream out, err;
    EXPECT_EQ(RunCommandLine(static_cast<int>(argv.size()), argv.data(), out, err), 2);
    EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
}

// Names as a recording writes them: by path where the first of that name is the one, by
// place among the children where a sibling of the same name or a name a selector cannot
// hold comes first; nothing for an object under a root that another of its name hides.
class RecordedNames : public SceneRun {};

TEST_F(RecordedNames, PathsThatResolveToTheSameObject) {
    ASSERT_NO_FATAL_FAILURE(LoadText(R"({"scene": "Names", "objects": [
        {"name": "Canvas", "children": [{"name": "Panel"}, {"name": "v1.2"},
                                        {"name": "Two words"}]}]})"));
    // Scene files keep sibling names apart; objects the game makes as it runs may not.
    GameObject& canvas = *engine().FindPath("/Canvas");
    const GameObject* copy = engine().CreateObject("Panel", &canvas);
    GameObject* other = engine().CreateObject("Canvas");
    const GameObject* hidden = engine().CreateObject("Hidden", other);
    const struct {
        const GameObject* object;
        std::string selector;
    } cases[] = {
        {&canvas, "/Canvas"},
        {canvas.children()[0].get(), "/Canvas/Panel"},
        {canvas.children()[1].get(), "/Canvas/#1"},
        {canvas.children()[2].get(), "/Canvas/Two words"},
        {copy, "/Canvas/#3"},
        {hidden, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(SessionRecorder::SelectorOf(*c.object), c.selector);
}

TEST(RecordedWords, QuotedWhereALineWouldSplitOrCommentThem) {
    const std::pair<std::string, std::string> cases[] = {
        {"Vito", "Vito"}, {"Gangster Mode", "\"Gangster Mode\""},           {"", "\"\""},
        {"#1", "\"#1\""}, {"say \"hi\" \\o/", "\"say \\\"hi\\\" \\\\o/\""},
    };
    for (const auto& [text, word] : cases) {
        EXPECT_EQ(SessionRecorder::Word(text), word);
        // What the line reads back is the text.
        Words words;
        std::string error;
        ASSERT_TRUE(SplitWords("type /F " + word, words, error)) << error;
        ASSERT_EQ(words.size(), 3u);
        EXPECT_EQ(words[2].text, text);
    }
}

}  // namespace
}  // namespace mobtown
