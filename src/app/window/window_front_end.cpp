#include "app/window/window_front_end.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "app/record/record_path.h"
#include "app/record/session_recorder.h"
#include "app/render/screen_renderer.h"
#include "app/runner/scenario_values.h"
#include "app/window/demo_mode.h"
#include "app/window/sound_device.h"
#include "app/window/window_controls.h"
#include "platform/core/log.h"
#include "platform/device/data_dir.h"
#include "platform/device/web.h"
#include "platform/services/ad_network.h"

namespace mobtown {
namespace {

constexpr double kDrawInterval = 1.0 / 60;
// After a stall (a dragged window, a slow disk) the game does not race to catch up.
constexpr int kMostStepsPerDraw = 5;

// The machine's local date and time now, in the runner's "yyyy-MM-ddTHH:mm:ss".
std::string LocalTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// One line of the scenario language on the session, through the recording when there is one.
Outcome RunLine(Session& session, SessionRecorder* recorder, std::string line) {
    std::string error;
    Words words;
    PreparedLine prepared;
    if (!session.Substitute(line, error) || !SplitWords(line, words, error) ||
        !PrepareLine(words, prepared, error))
        return Outcome::Invalid(error);
    return recorder ? recorder->Run(prepared, line) : session.Run(prepared);
}

// Plays the lines of `file` on the session; stops at the first that does not go through,
// saying why. False when the file cannot be read.
bool PlayScenario(Session& session, SessionRecorder* recorder, const std::string& file,
                  std::ostream& err) {
    std::ifstream in(file);
    if (!in) {
        err << "mobtown window: cannot read " << Printable(file) << "\n";
        return false;
    }
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        std::string line(StripComment(text));
        if (line.empty()) continue;
        const Outcome outcome = RunLine(session, recorder, line);
        if (outcome.status != Status::Ok) {
            err << Printable(file) << ":" << number << ": " << Printable(line) << ": "
                << Printable(outcome.message) << "\n";
            break;
        }
        if (session.ended()) break;
    }
    return true;
}

// The window out of sight (minimised, hidden) is the player gone from the game: the
// application goes to the background, as a phone's does, and comes back with the window.
// Losing the keyboard's focus alone does not count: the game stays on screen, and a
// player watching it (the demo) from another window wants it to go on. An open full-screen
// ad holds the game in the background by itself and brings it back when it closes.
class Presence {
  public:
    void Follow(bool away, Session& session, SessionRecorder* recorder) {
        Engine& engine = session.engine();
        if (away && !engine.inBackground()) {
            engine.log().Info("The window is out of sight: the game goes to the background");
            RunLine(session, recorder, "background");
            sentAway_ = true;
        } else if (!away && sentAway_) {
            const AdNetwork* ads = engine.runServices().adNetwork;
            if (ads && ads->IsFullScreenAdOpen() && engine.inBackground()) return;
            sentAway_ = false;
            if (!engine.inBackground()) return;
            engine.log().Info("The window is back: so is the game");
            RunLine(session, recorder, "foreground");
        }
    }

  private:
    bool sentAway_ = false;  // the background is the window's doing
};

class Window {
  public:
    ~Window() {
        view_.reset();
        if (window_) SDL_DestroyWindow(window_);
        // All of SDL goes, its system connections (D-Bus) with it.
        SDL_Quit();
    }

    bool Open(const WindowOptions& options, std::string& error) {
        // The picture is drawn in memory and copied to the window as it is: no graphics
        // driver is needed (and SDL does not make the window over again to get one).
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
            error = std::string("no display to open a window on: ") + SDL_GetError();
            return false;
        }
        const Uint32 flags =
            SDL_WINDOW_RESIZABLE | (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        window_ = SDL_CreateWindow("Mobtown", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   options.width, options.height, flags);
        if (!window_) {
            error = std::string("cannot open the window: ") + SDL_GetError();
            return false;
        }
        // The keys reach the game from the start, not after a first click into the window
        // (a desktop without a window manager gives a new window no focus of its own).
        SDL_RaiseWindow(window_);
        SDL_SetWindowInputFocus(window_);
        kit_ = SharedKit(error);
        return kit_ != nullptr;
    }

    bool outOfSight() const {
        return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
    }

    int width() const { return picture_.width(); }
    int height() const { return picture_.height(); }

    // Draws the frame and shows it, with `notice` on a bar when there is one; the
    // picture follows the window's size.
    bool Show(Engine& engine, const ScreenInput& input, const std::string& notice,
              std::string& error) {
        SDL_Surface* target = SDL_GetWindowSurface(window_);
        if (!target) {
            error = std::string("the window has no surface: ") + SDL_GetError();
            return false;
        }
        if (picture_.width() != target->w || picture_.height() != target->h) {
            if (!picture_.Make(target->w, target->h, error)) return false;
            view_.reset(SDL_CreateRGBSurfaceWithFormatFrom(picture_.pixels(), target->w, target->h,
                                                           32, picture_.stride(),
                                                           SDL_PIXELFORMAT_ARGB8888));
            if (!view_)
                return (error = std::string("cannot show the picture: ") + SDL_GetError()), false;
        }
        Painter painter(picture_, kit_->fonts, kit_->art);
        DrawScreen(engine, painter, input);
        if (!notice.empty()) {
            // At the foot of the screen, between the HUD's stick and pedals.
            const float w = static_cast<float>(width()), h = static_cast<float>(height());
            const float bar = std::max(18.0f, h * 0.05f);
            painter.FillRect(w * 0.24f, h - bar, w * 0.52f, bar, {10, 12, 20, 200});
            painter.Text(notice, w * 0.24f, h - bar, w * 0.52f, bar,
                         painter.FitSize(notice, static_cast<int>(bar * 0.6f), w * 0.5f),
                         {255, 210, 60, 255}, Align::Center);
        }
        picture_.pixels();  // Cairo's drawing reaches the memory SDL copies from
        SDL_BlitSurface(view_.get(), nullptr, target, nullptr);
        SDL_UpdateWindowSurface(window_);
        return true;
    }

    Picture& picture() { return picture_; }

  private:
    struct SurfaceFree {
        void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
    };
    SDL_Window* window_ = nullptr;
    DrawingKit* kit_ = nullptr;
    Picture picture_;
    std::unique_ptr<SDL_Surface, SurfaceFree> view_;  // SDL's sight of the picture's pixels
};

}  // namespace

int RunWindow(const WindowOptions& options, std::ostream& err) {
    const DataDirResult dataDir = ResolveDataDir(options.game.dataDir);
    if (!dataDir.ok()) {
        err << "mobtown window: " << Printable(dataDir.error) << "\n";
        return 2;
    }
    if (!options.record.empty())
        if (const std::string problem = RecordPathProblem(options.record, dataDir.path);
            !problem.empty()) {
            err << "mobtown window: --record " << Printable(options.record)
                << ": cannot write the recording: " << Printable(problem) << "\n";
            return 2;
        }
    Window window;
    if (std::string error; !window.Open(options, error)) {
        err << "mobtown window: " << Printable(error) << "\n";
        return 1;
    }
    Web::SetLaunching(true);
    int exitCode = 0;
    {
        SoundDevice speaker;  // before the session that plays on it, so it goes after
        // A person's window plays on while the remote configuration is fetched.
        RunOptions game = options.game;
        game.holdForRemoteFetch = false;
        Session session(game, dataDir.path);
        session.StreamLog();
        if (std::string error; !session.OpenAudioOut(error)) {
            err << "mobtown window: " << Printable(error) << "\n";
            return 2;
        }
        if (!options.silent) {
            if (std::string error; speaker.Open(error))
                session.HearOn(&speaker);
            else
                err << "mobtown window: " << error << "; the game plays silent\n";
        }
        std::unique_ptr<SessionRecorder> recorder;
        if (!options.record.empty())
            recorder = std::make_unique<SessionRecorder>(session, options.record);
        // A person's window keeps the device's own time (the daily spin comes back the next
        // day); the runner keeps its fixed launch time. Both are set-up: before the launch.
        Outcome started = RunLine(session, recorder.get(), "clock set " + LocalTimeNow());
        // The demo's start is set-up too.
        if (started.status == Status::Ok && options.demo)
            started = RunLine(session, nullptr, DemoMode::kStartLine);
        if (started.status == Status::Ok) started = session.Running();
        if (started.status != Status::Ok) {
            err << Printable(started.message) << "\n";
            exitCode = 1;
        } else if (options.scenario &&
                   !PlayScenario(session, recorder.get(), *options.scenario, err)) {
            exitCode = 2;
        }
        std::optional<DemoMode> demo;
        if (options.demo)
            demo.emplace(options.demoKeys ? Autopilot::HandsOf::Keys : Autopilot::HandsOf::Thumbs);
        Presence presence;
        WindowControls controls(dataDir.path);
        controls.Record(recorder.get());
        const double step = options.game.step;
        const Uint64 ticksPerSecond = SDL_GetPerformanceFrequency();
        Uint64 last = SDL_GetPerformanceCounter();
        double owed = 0;  // real time the game has yet to step through
        bool open = exitCode == 0;
        while (open && !session.ended()) {
            Engine& engine = session.engine();
            SDL_Event event;
            while (open && SDL_PollEvent(&event)) {
                if (demo && WindowControls::IsPlayersMove(event)) demo->Stop(session);
                open = controls.Handle(event, engine, window.width(), window.height());
            }
            const bool away = window.outOfSight();
            if (open && !session.ended()) presence.Follow(away, session, recorder.get());
            const Uint64 now = SDL_GetPerformanceCounter();
            owed += static_cast<double>(now - last) / static_cast<double>(ticksPerSecond);
            last = now;
            for (int steps = 0; open && owed >= step && !session.ended(); ++steps) {
                if (steps == kMostStepsPerDraw) {
                    owed = 0;
                    break;
                }
                if (session.app().running()) controls.HoldHands(session.engine());
                if (demo) demo->Play(session, away);
                if (Outcome frame = session.Frames(1); frame.status != Status::Ok) {
                    err << "a scene did not load:\n" << frame.message << "\n";
                    exitCode = 1;
                    open = false;
                }
                owed -= step;
            }
            if (!open || session.ended()) break;
            std::string error;
            ScreenInput input = controls.screen();
            input.clock = engine.realTime;
            const std::string notice = demo ? demo->Notice(engine.realTime) : std::string();
            if (!away && !window.Show(engine, input, notice, error)) {
                err << "mobtown window: " << Printable(error) << "\n";
                exitCode = 1;
                break;
            }
            if (const std::string shot = controls.TakeScreenshotRequest(); !shot.empty()) {
                if (window.picture().WritePng(shot, error))
                    session.engine().log().Info("Screenshot written to " + shot);
                else
                    session.engine().log().Error(error);
            }
            const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) /
                                 static_cast<double>(ticksPerSecond);
            if (spent < kDrawInterval)
                SDL_Delay(static_cast<Uint32>((kDrawInterval - spent) * 1000));
        }
        // Closing the window is the player quitting: the session saves on the way out.
        if (std::string error; recorder && !recorder->Finish(error))
            err << "mobtown window: the recording " << Printable(options.record) << ": "
                << Printable(error) << "\n";
        session.Quit();
    }
    Web::SetLaunching(false);
    return exitCode;
}

}  // namespace mobtown
