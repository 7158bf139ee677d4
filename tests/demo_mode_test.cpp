// The window's demo without a window, on the game's own scenes: from the first level's
// start the bot and the demo's taps between levels carry the game through every story
// level and back to the menu, a failed level is played again, and the person taking over
// leaves the game alone.
#include "app/window/demo_mode.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/game_state.h"
#include "core/saved_keys.h"
#include "level/game_manager.h"
#include "menu/level_selection.h"
#include "platform/core/engine.h"
#include "platform/core/live.h"
#include "platform/device/input.h"
#include "platform/device/prefs_store.h"
#include "scenario_session_fixture.h"

namespace mobtown {
namespace {

int Count(const Log& log, std::string_view text) {
    int count = 0;
    for (const LogLine& line : log.Lines()) count += line.text.find(text) != std::string::npos;
    return count;
}

class DemoWithoutWindow : public ScenarioSessionTest {
  protected:
    void SetUp() override {
        ScenarioSessionTest::SetUp();
        Line(DemoMode::kStartLine);
        ASSERT_EQ(session_->Running().status, Status::Ok);
    }

    // Frames as the window runs them, the demo before each, until `done` holds; false
    // when `seconds` of real time pass first.
    bool PlayUntil(const std::function<bool()>& done, double seconds) {
        const double end = session_->engine().realTime + seconds;
        while (!done()) {
            if (session_->engine().realTime > end || session_->ended()) return false;
            demo_.Play(*session_, false);
            if (session_->Frames(1).status != Status::Ok) return false;
        }
        return true;
    }

    bool LevelInPlay() {
        const GameManager* level = Live<GameManager>(session_->engine()).get();
        return level && level->isActiveAndEnabled();
    }

    DemoMode demo_;
};

TEST_F(DemoWithoutWindow, PlaysEveryLevelInTurnAndEndsInTheMenu) {
    Engine& engine = session_->engine();
    ASSERT_TRUE(PlayUntil([&] { return !demo_.playing(); }, 1500))
        << "at " << engine.realTime << " s in " << engine.activeScene().name << ", level index "
        << GameOf(engine).LevelNo;
    EXPECT_EQ(engine.activeScene().name, "MainMenu");
    for (int level = 0; level < 5; ++level)
        EXPECT_EQ(session_->app().run().prefs.GetInt(keys::UnlockLevel(level), 0), 1) << level;
    // Each level won through its own play: one intro skipped and one next tapped each.
    EXPECT_EQ(Count(session_->app().run().log, "Demo: taps the button of SkipBtonFn"), 5);
    EXPECT_EQ(Count(session_->app().run().log, "Demo: taps the button of NextFn"), 5);
    EXPECT_EQ(Count(session_->app().run().log, "Demo: taps the button of RestartFn"), 0);
    EXPECT_EQ(demo_.Notice(engine.realTime), "The demo has played every level: the game is yours");
}

TEST_F(DemoWithoutWindow, AFailedLevelIsPlayedAgainAndTheTakeOverLetsGo) {
    ASSERT_TRUE(PlayUntil([this] { return LevelInPlay(); }, 30));
    const Ref<GameManager> first = Live<GameManager>(session_->engine());
    Line("enter /Player GameManager.AllLevels/FailZone");
    ASSERT_TRUE(PlayUntil([&] { return !first && LevelInPlay(); }, 60));
    EXPECT_EQ(Count(session_->app().run().log, "Demo: taps the button of RestartFn"), 1);
    EXPECT_EQ(GameOf(session_->engine()).LevelNo, 0);
    // The bot walks the character to the car until the person takes over.
    ASSERT_TRUE(PlayUntil([this] { return session_->engine().input().Held().move != Vec2{}; }, 10));
    demo_.Stop(*session_);
    EXPECT_FALSE(demo_.playing());
    EXPECT_EQ(demo_.Notice(session_->engine().realTime), "You have the controls");
    const int taps = Count(session_->app().run().log, "taps the button");
    ASSERT_FALSE(PlayUntil([] { return false; }, 5));
    EXPECT_EQ(session_->engine().input().Held().move, Vec2{});
    EXPECT_EQ(Count(session_->app().run().log, "taps the button"), taps);
}

}  // namespace
}  // namespace mobtown
