// The car as a player hears it: the engine loop runs with the engine and revs with speed,
// the tyres squeal on a sideways slide, and a sudden stop is a knock or a hard crash by
// how sudden it was.
#include "platform/kits/car_sounds.h"

#include <gtest/gtest.h>

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/device/input.h"
#include "platform/kits/vehicle.h"
#include "platform/physics/physics.h"

namespace mobtown {
namespace {

constexpr float kFrame = 1.0f / 60;

class CarSoundsTest : public ::testing::Test {
  protected:
    CarSoundsTest() {
        car = engine.CreateObject("Car");
        body = car->AddComponent<Rigidbody>();
        body->mass = 1200;
        body->drag = 0.01f;
        car->AddComponent<Collider>()->size = {2, 1.5f, 4.5f};
        controller = car->AddComponent<CarController>();
        auto* sounds = car->AddComponent<CarSounds>();
        sounds->engine = Source("Engine", true);
        sounds->skid = Source("Skid", true);
        sounds->crashLight = light = Source("CrashLight", false);
        sounds->crashHeavy = heavy = Source("CrashHeavy", false);
        engineSound = sounds->engine.get();
        skid = sounds->skid.get();
    }
    AudioSource* Source(const std::string& clip, bool loop) {
        auto* s = engine.CreateObject(clip, car)->AddComponent<AudioSource>();
        s->clip = {clip, 1};
        s->loop = loop;
        s->playOnAwake = false;
        return s;
    }
    void Frames(int n, float throttle = 0) {
        for (int i = 0; i < n; ++i) {
            engine.input().GiveDrive(throttle, 0);
            engine.Step(kFrame);
        }
    }
    Engine engine{EngineSettings{"/nonexistent"}};
    GameObject* car = nullptr;
    Rigidbody* body = nullptr;
    CarController* controller = nullptr;
    AudioSource *engineSound = nullptr, *skid = nullptr, *light = nullptr, *heavy = nullptr;
};

TEST_F(CarSoundsTest, TheEngineRunsWithTheCarAndRevsUpWithSpeed) {
    Frames(2);
    ASSERT_TRUE(controller->engineRunning());
    EXPECT_TRUE(engineSound->isPlaying());
    const float idle = engineSound->pitch;
    Frames(150, 1);
    EXPECT_GT(body->speed(), 8);
    EXPECT_GT(engineSound->pitch, idle + 0.4f);
    EXPECT_FALSE(skid->isPlaying()) << "straight ahead the tyres hold";
    EXPECT_FALSE(light->isPlaying()) << "the pedals are no crash";
    EXPECT_FALSE(heavy->isPlaying());
    controller->StopEngine();
    Frames(1);
    EXPECT_FALSE(engineSound->isPlaying());
}

TEST_F(CarSoundsTest, ASidewaysSlideSqueals) {
    Frames(1);
    body->SetVelocity({7, 0, 0});  // the car faces +z: all of it sideways
    Frames(1);
    EXPECT_TRUE(skid->isPlaying());
    EXPECT_GT(skid->volume, 0.5f);
}

TEST_F(CarSoundsTest, ASuddenStopIsAKnockOrACrashByHowSudden) {
    struct Case {
        float speed;  // m/s before the stop
        bool knock, crash;
    } cases[] = {{1.5f, false, false}, {4, true, false}, {12, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        light->Stop();
        heavy->Stop();
        Frames(30);  // past the gap between two crash sounds
        body->SetVelocity({0, 0, c.speed});
        Frames(1);
        body->SetVelocity({0, 0, 0});
        Frames(1);
        EXPECT_EQ(light->isPlaying(), c.knock);
        EXPECT_EQ(heavy->isPlaying(), c.crash);
    }
}

}  // namespace
}  // namespace mobtown
