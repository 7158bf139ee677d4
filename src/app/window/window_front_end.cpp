#include "app/window/window_front_end.h"

#include <SDL2/SDL.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "app/scenario_values.h"
#include "app/session_recorder.h"
#include "app/window/font_cache.h"
#include "app/window/screen_renderer.h"
#include "app/window/window_controls.h"
#include "platform/core/log.h"
#include "platform/device/data_dir.h"
#include "platform/device/web.h"

namespace mobtown {
namespace {

constexpr double kDrawInterval = 1.0 / 60;
// After a stall (a dragged window, a slow disk) the game does not race to catch up.
constexpr int kMostStepsPerDraw = 5;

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
        std::string error;
        Words words;
        PreparedLine prepared;
        Outcome outcome;
        if (!session.Substitute(line, error) || !SplitWords(line, words, error) ||
            !PrepareLine(words, prepared, error))
            outcome = Outcome::Invalid(error);
        else
            outcome = recorder ? recorder->Run(prepared, line) : session.Run(prepared);
        if (outcome.status != Status::Ok) {
            err << Printable(file) << ":" << number << ": " << Printable(line) << ": "
                << Printable(outcome.message) << "\n";
            break;
        }
        if (session.ended()) break;
    }
    return true;
}

class Window {
  public:
    ~Window() {
        picture_.reset();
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
        fonts_ = SharedFonts(error);
        return fonts_ != nullptr;
    }

    int width() const { return picture_ ? picture_->w : 0; }
    int height() const { return picture_ ? picture_->h : 0; }

    // Draws the frame and shows it; the picture follows the window's size.
    bool Show(Engine& engine, const ScreenInput& input, std::string& error) {
        SDL_Surface* target = SDL_GetWindowSurface(window_);
        if (!target) {
            error = std::string("the window has no surface: ") + SDL_GetError();
            return false;
        }
        if (!picture_ || picture_->w != target->w || picture_->h != target->h) {
            picture_ = NewPicture(target->w, target->h, error);
            if (!picture_) return false;
        }
        Painter painter(picture_.get(), *fonts_);
        DrawScreen(engine, painter, input);
        SDL_BlitSurface(picture_.get(), nullptr, target, nullptr);
        SDL_UpdateWindowSurface(window_);
        return true;
    }

    SDL_Surface* picture() const { return picture_.get(); }

  private:
    SDL_Window* window_ = nullptr;
    FontCache* fonts_ = nullptr;
    SurfacePtr picture_;
};

}  // namespace

int RunWindow(const WindowOptions& options, std::ostream& err) {
    const DataDirResult dataDir = ResolveDataDir(options.game.dataDir);
    if (!dataDir.ok()) {
        err << "mobtown window: " << Printable(dataDir.error) << "\n";
        return 2;
    }
    Window window;
    if (std::string error; !window.Open(options, error)) {
        err << "mobtown window: " << Printable(error) << "\n";
        return 1;
    }
    Web::SetLaunching(true);
    Log::SetStreaming(true);
    Log::SetStreamPrefix(GameTimeStamp);
    int exitCode = 0;
    {
        Session session(options.game, dataDir.path);
        std::unique_ptr<SessionRecorder> recorder;
        if (!options.record.empty())
            recorder = std::make_unique<SessionRecorder>(session, options.record);
        if (Outcome started = session.Running(); started.status != Status::Ok) {
            err << Printable(started.message) << "\n";
            exitCode = 1;
        } else if (options.scenario &&
                   !PlayScenario(session, recorder.get(), *options.scenario, err)) {
            exitCode = 2;
        }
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
            while (open && SDL_PollEvent(&event))
                open = controls.Handle(event, engine, window.width(), window.height());
            const Uint64 now = SDL_GetPerformanceCounter();
            owed += static_cast<double>(now - last) / static_cast<double>(ticksPerSecond);
            last = now;
            for (int steps = 0; open && owed >= step && !session.ended(); ++steps) {
                if (steps == kMostStepsPerDraw) {
                    owed = 0;
                    break;
                }
                controls.HoldHands();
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
            if (!window.Show(engine, input, error)) {
                err << "mobtown window: " << Printable(error) << "\n";
                exitCode = 1;
                break;
            }
            if (const std::string shot = controls.TakeScreenshotRequest(); !shot.empty()) {
                if (SavePicture(window.picture(), shot, error))
                    Log::Info("Screenshot written to " + shot);
                else
                    Log::Error(error);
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
    Log::SetStreaming(false);
    Log::SetStreamPrefix(nullptr);
    Web::SetLaunching(false);
    return exitCode;
}

}  // namespace mobtown
