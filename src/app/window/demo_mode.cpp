#include "app/window/demo_mode.h"

#include <iterator>

#include "level/animations_handler.h"
#include "level/game_manager.h"
#include "platform/core/live.h"
#include "platform/core/log.h"
#include "platform/ui/ui.h"

namespace mobtown {
namespace {

constexpr double kLookEvery = 0.25;    // seconds between looks at the buttons on screen
constexpr double kNoticeAfterEnd = 4;  // seconds the line saying why the demo ended stays

// The buttons between levels, by the operation their click calls, in the order of
// preference, with the seconds each stays on screen before the tap.
struct Wanted {
    ClickOperation operation;
    double after;
};
constexpr ClickOperation kSkipIntro = ClickOf<&AnimationsHandler::SkipBtonFn>;
constexpr ClickOperation kNext = ClickOf<&GameManager::NextFn>;
constexpr ClickOperation kRestart = ClickOf<&GameManager::RestartFn>;
constexpr Wanted kWanted[] = {
    // Long enough to see the story begin: the camera moves in, the first line shows.
    {kSkipIntro, 6.0},
    // Long enough to read what the screen says.
    {ClickOf<&GameManager::decline>, 2.0},
    {kNext, 2.0},
    {kRestart, 2.0},
};

bool Within(const GameObject* object, const GameObject* panel) {
    for (; object; object = object->parent())
        if (object == panel) return true;
    return false;
}

}  // namespace

void DemoMode::End(Session& session, const char* why) {
    playing_ = false;
    session.SetAutopilot(false);
    botPlays_.reset();
    ended_ = why;
    endedAt_ = session.engine().realTime;
}

void DemoMode::Stop(Session& session) {
    if (!playing_) return;
    session.engine().log().Info("Demo: the player takes over");
    End(session, "You have the controls");
}

std::string DemoMode::Notice(double realTime) const {
    if (playing_) return "DEMO: the bot plays. Any key, click or pad button takes over";
    return realTime - endedAt_ < kNoticeAfterEnd ? ended_ : std::string();
}

void DemoMode::Play(Session& session, bool away) {
    if (!playing_) return;
    Engine& engine = session.engine();
    if (sawLevel_ && engine.activeScene().name == "MainMenu") {
        engine.log().Info(
            "Demo: the story's levels are played; back in the menu the game is the player's");
        End(session, "The demo has played every level: the game is yours");
        return;
    }
    if (away) {
        // Out of sight nobody plays; back on screen a fresh bot takes the level up again.
        if (botPlays_) session.SetAutopilot(false);
        botPlays_.reset();
        return;
    }
    GameManager* level = Live<GameManager>(engine).get();
    if (level && level->isActiveAndEnabled() && botPlays_.get() != level) {
        sawLevel_ = true;
        botPlays_ = level;
        session.SetAutopilot(true, hands_);
        engine.log().Info("Demo: the bot plays the level");
    }
    // An open full-screen ad covers the game (and holds it in the background).
    if (engine.inBackground()) return;
    Look(engine);
    TapDue(engine);
}

void DemoMode::Look(Engine& engine) {
    if (engine.realTime - lookedAt_ < kLookEvery) return;
    lookedAt_ = engine.realTime;
    const GameManager* level = Live<GameManager>(engine).get();
    // The level-complete menu has a restart button too: only the fail menu's is wanted.
    const GameObject* failMenu =
        level && level->Panels.Count() > 0 ? level->Panels[0].get() : nullptr;
    static_assert(std::size(kWanted) == kTaps);
    Ref<Button> found[kTaps];
    engine.ForEachObject([&](GameObject* object) {
        Button* button = object->GetComponent<Button>();
        if (!button || !button->CanClick()) return;
        for (int i = 0; i < kTaps; ++i) {
            const ClickOperation operation = kWanted[i].operation;
            if (found[i] || !ClickCalls(*button, operation)) continue;
            if (operation == kRestart && !Within(object, failMenu)) continue;
            found[i] = button;
        }
    });
    for (int i = 0; i < kTaps; ++i) {
        seen_[i].button = found[i];
        seen_[i].Watch(engine.realTime);
    }
}

bool DemoMode::TapDue(Engine& engine) {
    if (!tapper_.Ready(engine.realTime)) return false;
    const GameManager* level = Live<GameManager>(engine).get();
    for (int i = 0; i < kTaps; ++i) {
        if (!seen_[i].Due(engine.realTime, kWanted[i].after)) continue;
        const ClickOperation operation = kWanted[i].operation;
        if (level && leaving_.get() == level && operation != kSkipIntro) continue;
        if (operation == kNext || operation == kRestart) leaving_ = Live<GameManager>(engine);
        const Button* button = seen_[i].button.get();
        const OpInfo* op = button ? ClickCalls(*button, operation) : nullptr;
        tapper_.Tap(seen_[i], engine.realTime,
                    "Demo: taps the button of " + (op ? op->name : std::string()));
        return true;
    }
    return false;
}

}  // namespace mobtown
