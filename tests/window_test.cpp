// `mobtown window` for real: under Xvfb, with keys and clicks sent through the X server by
// xdotool, the game answers them (its pause menu opens and closes on Esc, a click sets the
// music slider, E gets into the car and starts it, W drives it, a mouse drag on the HUD's
// stick walks, F12 writes what the window shows), minimising the window sends the game to
// the background, the demo's bot plays until a key takes over, and closing the window
// saves and ends the game cleanly.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "png_file.h"
#include "x_window_close.h"

namespace mobtown {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Starts a program; its output goes to `log`.
pid_t Start(std::vector<std::string> words, const std::string& log,
            const std::vector<std::string>& environment = {}) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    // Gone with the test, whatever ends it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::FILE* out = std::fopen(log.c_str(), "w");
    if (out) {
        ::dup2(::fileno(out), 1);
        ::dup2(::fileno(out), 2);
    }
    for (const std::string& e : environment) ::putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

// What a command prints on its standard output.
std::string Output(const std::string& command) {
    std::string text;
    if (std::FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, p)) text += buffer;
        ::pclose(p);
    }
    return text;
}

// The exit code of `pid` within `limit`, or -1 when it is still running then.
int WaitFor(pid_t pid, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        std::this_thread::sleep_for(50ms);
    }
    return -1;
}

std::string Text(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whether `log` says `text` within `limit`.
bool Says(const fs::path& log, const std::string& text, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    do {
        if (Text(log).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(100ms);
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

// The first level's start on foot: the intro skipped, the instructions closed.
constexpr const char* kOnFootInFirstLevel =
    "start \"Gangster Mode\" level 0\n"
    "until active AnimationsHandler.SkipBton within 10\n"
    "wait 1\n"
    "press AnimationsHandler.SkipBtonFn\n"
    "until enabled GameManager within 10\n"
    "press GameManager.InsPnlOk\n";

using Rgb = Pixel;

Rgb PixelOf(const fs::path& png, float shareX, float shareY) {
    const PngFile picture(png);
    if (!picture.ok()) return {-1, -1, -1};
    return picture.At(shareX * picture.width(), shareY * picture.height());
}

// The share of pixels that differ clearly between two screenshots of one size.
double ChangedShare(const fs::path& a, const fs::path& b) {
    const PngFile pa(a), pb(b);
    if (!pa.ok() || !pb.ok() || pa.width() != pb.width() || pa.height() != pb.height()) return -1;
    long changed = 0;
    for (int y = 0; y < pa.height(); ++y)
        for (int x = 0; x < pa.width(); ++x) {
            const Pixel u = pa.At(x, y), v = pb.At(x, y);
            if (std::abs(u.r - v.r) > 30 || std::abs(u.g - v.g) > 30 || std::abs(u.b - v.b) > 30)
                ++changed;
        }
    return static_cast<double>(changed) / (pa.width() * pa.height());
}

bool Same(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

class WindowUnderXvfb : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/mobtown-window-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        fs::create_directories(dir_ / "data");
        // Xvfb picks a free display and writes its number to the pipe.
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        xvfb_ = Start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                       "-nolisten", "tcp"},
                      (dir_ / "xvfb.log").string());
        ::close(fds[1]);
        std::string number;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start (Debian package xvfb)";
        display_ = ":" + number;
    }

    void TearDown() override {
        if (game_ > 0 && WaitFor(game_, 0ms) == -1) {
            ::kill(game_, SIGKILL);
            WaitFor(game_, 5s);
        }
        if (xvfb_ > 0) {
            ::kill(xvfb_, SIGTERM);
            WaitFor(xvfb_, 5s);
        }
        std::error_code ec;
        if (!::testing::Test::HasFailure()) fs::remove_all(dir_, ec);
    }

    std::string Xdotool(const std::string& args) {
        return Output("DISPLAY=" + display_ + " xdotool " + args);
    }

    // The window on `scenario`'s lines, the session recorded into `recording`; its log
    // goes to game.log.
    void StartRecording(const fs::path& scenario, const fs::path& recording) {
        game_ = Start({MOBTOWN_BINARY, "window", "--silent", "--data-dir", (dir_ / "data").string(), "--size",
                       "640x360", "--scenario", scenario.string(), "--record", recording.string()},
                      (dir_ / "game.log").string(),
                      {"DISPLAY=" + display_, "ASAN_OPTIONS=detect_leaks=0"});
    }

    std::set<fs::path> Screenshots() const {
        std::set<fs::path> found;
        for (const auto& entry : fs::directory_iterator(dir_ / "data"))
            if (entry.path().filename().string().rfind("screenshot-", 0) == 0)
                found.insert(entry.path());
        return found;
    }

    // The game's window on screen: the last one mapped under its name (0 while none is).
    unsigned long GameWindow() {
        const std::string found = Xdotool("search --onlyvisible --name '^Mobtown$' | tail -n 1");
        return found.empty() ? 0 : std::stoul(found);
    }

    // Presses F12 over the game's window and returns the new screenshot (empty when none
    // came within 40 s: a sanitised build on a busy machine can take that long to show its
    // first frame). Without a window manager the keys go to the window under the pointer.
    fs::path Screenshot() {
        const std::set<fs::path> before = Screenshots();
        for (int tries = 0; tries < 160; ++tries) {
            if (tries % 10 == 0)
                if (const unsigned long window = GameWindow())
                    Xdotool("mousemove --window " + std::to_string(window) + " 5 5 key F12");
            std::this_thread::sleep_for(250ms);
            for (const fs::path& p : Screenshots())
                if (!before.count(p)) {
                    std::this_thread::sleep_for(200ms);  // written whole
                    return p;
                }
        }
        return {};
    }

    fs::path dir_;
    std::string display_;
    pid_t xvfb_ = -1, game_ = -1;
};

TEST_F(WindowUnderXvfb, AnswersKeysAndQuitsCleanlyWhenClosed) {
    const fs::path scenario = dir_ / "on_foot.scn";
    // On foot in the first level; the pause's interstitial is closed at once. The character
    // steps into the car's ring: the enter button shows.
    std::ofstream(scenario) << kOnFootInFirstLevel
                            << "ads user close\n"
                               "frames 1\n"
                               "enter /Player GameManager.PlayerCarScript.EnterRing\n";
    game_ = Start({MOBTOWN_BINARY, "window", "--silent", "--data-dir", (dir_ / "data").string(), "--size",
                   "640x360", "--scenario", scenario.string()},
                  (dir_ / "game.log").string(),
                  // The display's own libraries (D-Bus, the X drivers loaded at run time)
                  // keep their caches to the end of the process; the game's memory is
                  // checked by the tests that run it in-process.
                  {"DISPLAY=" + display_, "ASAN_OPTIONS=detect_leaks=0"});
    const fs::path playing = Screenshot();
    ASSERT_FALSE(playing.empty()) << "no window, or F12 wrote no screenshot";
    const unsigned long id = GameWindow();
    Xdotool("key Escape");
    std::this_thread::sleep_for(300ms);  // the pause panel slides into its place
    const fs::path paused = Screenshot();
    // A click near the left end of the music slider (1050..1500 x 690..735 of the canvas,
    // a third of that in the window) turns the music almost off.
    Xdotool("mousemove --window " + std::to_string(id) + " 355 122 click 1");
    Xdotool("key Escape");
    const fs::path resumed = Screenshot();
    ASSERT_FALSE(paused.empty() || resumed.empty());
    // The pause panel covers the middle of the window and goes again (off the route, whose
    // line pulses).
    const Rgb before = PixelOf(playing, 0.45f, 0.5f), during = PixelOf(paused, 0.45f, 0.5f);
    EXPECT_FALSE(Same(before, during, 10));
    EXPECT_TRUE(Same(during, PixelOf(paused, 0.65f, 0.35f), 24));
    EXPECT_TRUE(Same(PixelOf(resumed, 0.45f, 0.5f), before, 10));

    // E gets in (the chase camera puts the red car in the middle), E starts the engine,
    // and W drives: the city slides past the car.
    Xdotool("key e");
    const fs::path inCar = Screenshot();
    Xdotool("key e");
    const fs::path standing = Screenshot();
    const fs::path stillStanding = Screenshot();
    Xdotool("keydown w sleep 1.5 keyup w");
    const fs::path driven = Screenshot();
    ASSERT_FALSE(inCar.empty() || standing.empty() || stillStanding.empty() || driven.empty());
    const Rgb middle = PixelOf(inCar, 0.5f, 0.5f);
    EXPECT_TRUE(middle.r > 90 && middle.r > 3 * middle.g && middle.r > 3 * middle.b)
        << middle.r << "," << middle.g << "," << middle.b;
    EXPECT_LT(ChangedShare(standing, stillStanding), 0.02);
    EXPECT_GT(ChangedShare(standing, driven), 0.05);

    ASSERT_TRUE(SendWindowClose(display_, id));
    EXPECT_EQ(WaitFor(game_, 10s), 0);
    // The game kept the music level the mouse set.
    std::ifstream saved(dir_ / "data" / "prefs.json");
    const std::string prefs((std::istreambuf_iterator<char>(saved)),
                            std::istreambuf_iterator<char>());
    const size_t music = prefs.find("\"Music\"");
    ASSERT_NE(music, std::string::npos) << prefs;
    const size_t number = prefs.find_first_of("0123456789", prefs.find("float", music));
    EXPECT_LT(std::stod(prefs.substr(number)), 0.1) << prefs;
}

// A session played in the window with keys through the X server, recorded: S walks down
// the picture to the car (it stops the player at its door, in the ring), E gets in and E
// starts the engine, W
// drives and D steers, Esc pauses and resumes, F9 pins, then the window is closed.
// `mobtown run` replays the file with every pin holding, and two replays end alike.
TEST_F(WindowUnderXvfb, ARecordedSessionReplaysExactly) {
    const fs::path scenario = dir_ / "walk.scn", recording = dir_ / "session.scn";
    std::ofstream(scenario) << "prefs TotalCash int 1500\n"
                            << kOnFootInFirstLevel << "ads user close\n";
    StartRecording(scenario, recording);
    ASSERT_FALSE(Screenshot().empty()) << "no window, or F12 wrote no screenshot";
    const std::pair<const char*, std::chrono::milliseconds> keys[] = {
        {"keydown s", 8s},     {"keyup s", 300ms},    {"key e", 300ms}, {"key e", 300ms},
        {"keydown w", 1500ms}, {"keydown d", 500ms},  {"keyup d", 0ms}, {"keyup w", 300ms},
        {"key Escape", 300ms}, {"key Escape", 300ms}, {"key F9", 300ms}};
    for (const auto& [key, then] : keys) {
        Xdotool(key);
        std::this_thread::sleep_for(then);
    }
    ASSERT_FALSE(Screenshot().empty());
    ASSERT_TRUE(SendWindowClose(display_, GameWindow()));
    ASSERT_EQ(WaitFor(game_, 10s), 0);

    std::ifstream in(recording);
    const std::string recorded((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    // The keys' hands and taps, and two pinned blocks.
    for (const char* line : {"input move 0 -1\ninput drive -1 0\n", "click /Canvas/CarEnterButton\n",
                             "click /Canvas/EngineStartButton\n", "input drive 1 1\n",
                             "input move 0 0\ninput drive 0 0\n", "click /Canvas/UI/PauseButton\n",
                             "expect field /World/PlayerCars/Car1.position "})
        EXPECT_NE(recorded.find(line), std::string::npos) << line << " in\n" << recorded;
    size_t pins = 0;
    for (size_t at = 0; (at = recorded.find("# The state ", at)) != std::string::npos; ++at) ++pins;
    EXPECT_EQ(pins, 2u) << recorded;

    // Replayed twice, each replay recorded again at the terminal: the same end, digit for digit.
    std::vector<std::string> ends;
    for (int replay = 0; replay < 2; ++replay) {
        const fs::path again = dir_ / ("again" + std::to_string(replay) + ".scn");
        const std::string log = (dir_ / ("replay" + std::to_string(replay) + ".log")).string();
        const pid_t run = Start({MOBTOWN_BINARY, "run", recording.string()}, log);
        EXPECT_EQ(WaitFor(run, 60s), 0) << Output("cat " + log);
        const pid_t play = Start({"sh", "-c",
                                  std::string(MOBTOWN_BINARY) + " play --data-dir " +
                                      (dir_ / ("d" + std::to_string(replay))).string() +
                                      " --record " + again.string() + " < " + recording.string()},
                                 log + ".play");
        EXPECT_EQ(WaitFor(play, 60s), 0);
        std::ifstream replayed(again);
        const std::string text((std::istreambuf_iterator<char>(replayed)),
                               std::istreambuf_iterator<char>());
        ends.push_back(text.substr(std::min(text.rfind("# The state "), text.size())));
    }
    EXPECT_FALSE(ends[0].empty());
    EXPECT_EQ(ends[0], ends[1]);
    EXPECT_EQ(ends[0], recorded.substr(recorded.rfind("# The state ")));
}

// The demo: the bot skips the intro once the story has begun, walks to the car, starts it
// and drives it through the city to the toll booth, in real time in the window; a key
// takes over and the bot lets go. The demo is nobody's session to record.
TEST_F(WindowUnderXvfb, TheDemoPlaysUntilAKeyTakesOver) {
    const fs::path log = dir_ / "game.log";
    const pid_t refused =
        Start({MOBTOWN_BINARY, "window", "--silent", "--demo", "--record", (dir_ / "demo.scn").string()},
              (dir_ / "refused.log").string(), {"DISPLAY=" + display_});
    EXPECT_EQ(WaitFor(refused, 10s), 2);
    EXPECT_NE(Text(dir_ / "refused.log").find("--demo cannot be recorded"), std::string::npos);

    game_ = Start({MOBTOWN_BINARY, "window", "--silent", "--demo", "--data-dir", (dir_ / "data").string(),
                   "--size", "640x360"},
                  log.string(), {"DISPLAY=" + display_, "ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_TRUE(Says(log, "Demo: taps the button of SkipBtonFn", 30s)) << Text(log);
    ASSERT_TRUE(Says(log, "autopilot: taps the button of EngineBtnCor", 30s)) << Text(log);
    const fs::path started = Screenshot();
    // The booth is a street away: only driving gets the car there.
    ASSERT_TRUE(Says(log, "autopilot: waiting at the toll", 30s)) << Text(log);
    const fs::path atToll = Screenshot();
    ASSERT_FALSE(started.empty() || atToll.empty());
    EXPECT_GT(ChangedShare(started, atToll), 0.05);

    Xdotool("mousemove --window " + std::to_string(GameWindow()) + " 5 5 key x");
    ASSERT_TRUE(Says(log, "Demo: the player takes over", 10s)) << Text(log);
    std::this_thread::sleep_for(2s);
    const std::string told = Text(log);
    const std::string after = told.substr(told.find("Demo: the player takes over"));
    EXPECT_EQ(after.find("taps the button"), std::string::npos) << after;
    EXPECT_EQ(after.find("autopilot: driving"), std::string::npos) << after;

    ASSERT_TRUE(SendWindowClose(display_, GameWindow()));
    EXPECT_EQ(WaitFor(game_, 10s), 0);
}

// A mouse held on the HUD's stick walks the character as a thumb would, and a minimised
// window is the player gone from the game: both go into the recording as their lines, and
// the recording replays.
TEST_F(WindowUnderXvfb, TheMouseWorksTheStickAndMinimisingSendsTheGameAway) {
    const fs::path scenario = dir_ / "on_foot.scn", recording = dir_ / "session.scn";
    const fs::path log = dir_ / "game.log";
    std::ofstream(scenario) << kOnFootInFirstLevel;
    StartRecording(scenario, recording);
    ASSERT_FALSE(Screenshot().empty()) << "no window, or F12 wrote no screenshot";
    const std::string id = std::to_string(GameWindow());
    // The stick is a 100-pixel ring at the window's lower left (80, 280); the mouse goes
    // down in its middle and up to its rim: full forward.
    Xdotool("mousemove --window " + id + " 80 280 mousedown 1 mousemove --window " + id +
            " 80 230 sleep 1.5 mouseup 1");
    std::this_thread::sleep_for(300ms);
    Xdotool("windowunmap --sync " + id);
    ASSERT_TRUE(Says(log, "the game goes to the background", 5s)) << Text(log);
    std::this_thread::sleep_for(1s);
    // Without a window manager nobody hands the keyboard back to a window shown again.
    Xdotool("windowmap --sync " + id + " windowfocus --sync " + id);
    ASSERT_TRUE(Says(log, "The window is back", 5s)) << Text(log);
    ASSERT_FALSE(Screenshot().empty()) << "the window draws again";
    ASSERT_TRUE(SendWindowClose(display_, GameWindow()));
    ASSERT_EQ(WaitFor(game_, 10s), 0);

    const std::string recorded = Text(recording);
    // Somewhere the stick was held full forward, and later let go.
    size_t forward = std::string::npos;
    for (size_t at = 0; (at = recorded.find("\ninput move ", at)) != std::string::npos; ++at) {
        const std::string line = recorded.substr(at + 1, recorded.find('\n', at + 1) - at - 1);
        if (std::stod(line.substr(line.rfind(' '))) > 0.95) forward = at;
    }
    ASSERT_NE(forward, std::string::npos) << recorded;
    EXPECT_NE(recorded.find("input move 0 0\n", forward), std::string::npos) << recorded;
    const size_t away = recorded.find("\nbackground\nframes ");
    ASSERT_NE(away, std::string::npos) << recorded;
    EXPECT_NE(recorded.find("\nforeground\n", away), std::string::npos) << recorded;
    const std::string replay = (dir_ / "replay.log").string();
    EXPECT_EQ(WaitFor(Start({MOBTOWN_BINARY, "run", recording.string()}, replay), 60s), 0)
        << Text(replay);
}

}  // namespace
}  // namespace mobtown
