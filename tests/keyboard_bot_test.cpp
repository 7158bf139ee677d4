// The player bot with a person's hands at a keyboard: keys only down or up, at most eight
// changes in any second, each decision reaching the keys 0.25 s late. The hands alone,
// fed what a thumb would hold; then every story level played through by both bots, the
// keyboard one driving each level's route in at most half as long again as the one with
// thumbs, touching a building or wall at most twice, and winning.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "app/bot/key_hands.h"
#include "app/runner/scenario_session.h"
#include "level/game_manager.h"
#include "level/player_car.h"
#include "platform/core/live.h"
#include "platform/kits/vehicle.h"
#include "platform/physics/box2d_world.h"
#include "platform/physics/physics.h"

namespace mobtown {
namespace {

namespace fs = std::filesystem;

constexpr float kStep = 1.0f / 60;

bool Key(float v) {
    return v == -1 || v == 0 || v == 1;
}

// Feeds `wanted(t)` for `seconds` and checks every frame's keys; returns what they held.
struct Fed {
    std::vector<Hands> held;
    int changes = 0;
    int mostInASecond = 0;
};
template <class Wanted>
Fed Feed(KeyHands& hands, Wanted wanted, double seconds) {
    Fed fed;
    std::deque<double> changes;
    Hands last;
    for (int frame = 0; frame * kStep < seconds; ++frame) {
        const double now = frame * kStep;
        const Hands h = hands.Press(wanted(now), now, kStep);
        EXPECT_TRUE(Key(h.move.x) && Key(h.move.y) && Key(h.throttle) && Key(h.steer))
            << "at " << now << " s: keys are down or up";
        const int changed =
            (h.move.x != last.move.x) + (h.move.y != last.move.y) + (h.fire != last.fire);
        for (int i = 0; i < changed; ++i) changes.push_back(now);
        while (!changes.empty() && changes.front() <= now - 1.0) changes.pop_front();
        fed.changes += changed;
        fed.mostInASecond = std::max(fed.mostInASecond, static_cast<int>(changes.size()));
        fed.held.push_back(h);
        last = h;
    }
    return fed;
}

TEST(KeyHands, ADecisionReachesTheKeysAReactionLate) {
    KeyHands hands;
    Hands forward;
    forward.throttle = 1;
    const Fed fed = Feed(
        hands, [&](double t) { return t >= 0.5 ? forward : Hands{}; }, 1.5);
    for (size_t frame = 0; frame < fed.held.size(); ++frame) {
        const double t = frame * kStep;
        SCOPED_TRACE(t);
        if (std::fabs(t - 0.75) > 0.01) {
            EXPECT_EQ(fed.held[frame].throttle, t < 0.75 ? 0.0f : 1.0f);
        }
        EXPECT_EQ(fed.held[frame].move.y, fed.held[frame].throttle) << "W walks and drives";
    }
}

TEST(KeyHands, APartPushIsAKeyHeldForItsShareOfTheTime) {
    // The wheel a third turned and the throttle at two thirds, and a stick pushed half
    // way up and a little right on foot.
    struct Case {
        Hands wanted;
        float across, along;  // the keys' share of the time, -1..1
    } cases[] = {{{{}, 0.66f, 0.33f, false}, 0.33f, 0.66f},
                 {{{0.3f, 0.5f}, 0, 0, false}, 0.3f, 0.5f},
                 {{{}, -0.5f, -0.6f, true}, -0.6f, -0.5f}};
    for (const Case& c : cases) {
        KeyHands hands;
        const Fed fed = Feed(
            hands, [&](double) { return c.wanted; }, 10);
        float across = 0, along = 0;
        for (const Hands& h : fed.held) {
            across += h.steer;
            along += h.throttle;
        }
        const float frames = static_cast<float>(fed.held.size());
        EXPECT_NEAR(across / frames, c.across, 0.06f);
        EXPECT_NEAR(along / frames, c.along, 0.06f);
        EXPECT_LE(fed.mostInASecond, KeyHands::kChangesASecond);
    }
}

TEST(KeyHands, RestlessWantsNeverMakeMoreThanEightChangesASecond) {
    // A bot that changes its mind every frame: full left, full right, fire, no fire.
    KeyHands hands;
    int frame = 0;
    const Fed fed = Feed(
        hands,
        [&](double) {
            Hands h;
            const int k = frame++;
            h.steer = k % 2 ? 1.0f : -1.0f;
            h.throttle = k % 3 ? 1.0f : -1.0f;
            h.fire = k % 2 == 0;
            return h;
        },
        5);
    EXPECT_LE(fed.mostInASecond, KeyHands::kChangesASecond);
    EXPECT_GE(fed.changes, 20) << "the keys keep up as far as the fingers let them";
}

// One level played by the bot from the intro's skip to the level-complete banner.
struct Play {
    bool won = false;
    double drive = -1;  // seconds from the engine's start to its stop at the route's end
    int touches = 0;    // times the car came to touch a building or wall
};

class BotPlays : public ::testing::Test {
  protected:
    void TearDown() override {
        session_.reset();
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

    Play PlayLevel(int level, const char* hands) {
        return Run(level, {std::string("autopilot ") + hands,
                           "until active GameManager.LvlComopleteImage within 300"});
    }
    // Level `level` from the intro's skip, then `lines`; won when they all ran.
    Play Run(int level, const std::vector<std::string>& lines) {
        session_.reset();
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
        std::string dir = (fs::temp_directory_path() / "mobtown-keys-XXXXXX").string();
        EXPECT_NE(::mkdtemp(dir.data()), nullptr);
        dir_ = dir;
        session_.emplace(RunOptions{}, dir_.string());
        Play play;
        double started = -1;
        std::set<const Collider*> touching;
        session_->afterFrame = [&](Engine& engine) {
            const GameManager* gm = Live<GameManager>(engine).get();
            const CarController* car =
                gm && gm->PlayerCarScript ? gm->PlayerCarScript.get()->GetComponent<CarController>()
                                          : nullptr;
            if (!car) return;
            if (car->engineRunning() && started < 0) started = engine.realTime;
            if (!car->engineRunning() && started >= 0 && play.drive < 0)
                play.drive = engine.realTime - started;
            // What the car's body touches of the city's buildings, walls and quays.
            const Rigidbody* body = car->GetComponent<Rigidbody>();
            std::set<const Collider*> now;
            PhysicsWorld& world = engine.GetSystem<PhysicsWorld>();
            for (b2Contact* c = world.simulation().world().GetContactList(); c; c = c->GetNext()) {
                if (!c->IsTouching() || c->GetFixtureA()->IsSensor() ||
                    c->GetFixtureB()->IsSensor())
                    continue;
                const Collider* a =
                    world.ColliderOf(Box2DWorld::RowOf<ColliderRow>(*c->GetFixtureA()));
                const Collider* b =
                    world.ColliderOf(Box2DWorld::RowOf<ColliderRow>(*c->GetFixtureB()));
                if (!a || !b) continue;
                if (b->attachedRigidbody() == body) std::swap(a, b);
                if (a->attachedRigidbody() == body &&
                    b->gameObject()->Path().starts_with("/Environment/"))
                    now.insert(b);
            }
            for (const Collider* wall : now) play.touches += !touching.contains(wall);
            touching = std::move(now);
        };
        std::vector<std::string> all = {"device memory-mb 8192",
                                        "prefs TotalCash int 1500",
                                        "start \"Gangster Mode\" level " + std::to_string(level),
                                        "until active AnimationsHandler.SkipBton within 10",
                                        "wait 1",
                                        "press AnimationsHandler.SkipBtonFn",
                                        "until enabled GameManager within 10"};
        all.insert(all.end(), lines.begin(), lines.end());
        for (const std::string& line : all) {
            Words words;
            PreparedLine prepared;
            std::string error;
            if (!SplitWords(line, words, error) || !PrepareLine(words, prepared, error)) {
                ADD_FAILURE() << line << ": " << error;
                return play;
            }
            const Outcome outcome = session_->Run(prepared);
            if (outcome.status != Status::Ok) {
                ADD_FAILURE() << "level " << level + 1 << ": " << line << ": " << outcome.message;
                return play;
            }
        }
        session_->afterFrame = nullptr;
        play.won = true;
        return play;
    }

    fs::path dir_;
    std::optional<Session> session_;
};

TEST_F(BotPlays, ACarDrivenIntoTheCityCountsItsTouches) {
    // Into the car as the bot gets in, then full throttle with the wheel turned: the car
    // runs in circles into the buildings round the start.
    const Play play = Run(0, {"autopilot on", "until active /Canvas/UI within 60", "wait 1",
                              "autopilot off", "input drive 1 1", "wait 10"});
    ASSERT_TRUE(play.won);
    EXPECT_GE(play.touches, 1);
}

TEST_F(BotPlays, AtTheKeyboardItDrivesEveryLevelNearlyAsFastWithoutHittingTheCity) {
    for (int level = 0; level < 5; ++level) {
        SCOPED_TRACE("level " + std::to_string(level + 1));
        const Play thumbs = PlayLevel(level, "on");
        const Play keys = PlayLevel(level, "keys");
        std::printf(
            "level %d: drive %.1f s with thumbs, %.1f s at the keys; %d touches of the "
            "city with thumbs, %d at the keys\n",
            level + 1, thumbs.drive, keys.drive, thumbs.touches, keys.touches);
        ASSERT_TRUE(thumbs.won && keys.won);
        ASSERT_GT(thumbs.drive, 0);
        ASSERT_GT(keys.drive, 0);
        EXPECT_LE(keys.drive, 1.5 * thumbs.drive);
        EXPECT_LE(keys.touches, 2);
    }
}

}  // namespace
}  // namespace mobtown
