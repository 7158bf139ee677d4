// The car as a player feels it: it reaches its top speed and no more, the speed profiles
// differ, it turns tighter slow than fast, slides less with more grip, brakes, reverses,
// stops under a drag of 10, cannot pass a building; and the driving HUD's schemes.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/engine.h"
#include "platform/device/input.h"
#include "platform/kits/ground_plane.h"
#include "platform/kits/vehicle.h"
#include "platform/physics/physics.h"
#include "platform/ui/ui.h"
#include "test_car.h"

namespace mobtown {
namespace {

constexpr float kFrame = 1.0f / 60;

// Degrees a car turns over `metres` at a steady `kmh` with full lock.
float TurnOver(Engine& engine, const TestCar& car, float kmh, float metres) {
    while (car.body->speed() * kKmh < kmh) {
        engine.input().GiveDrive(1, 0);
        engine.Step(kFrame);
    }
    float turned = 0, travelled = 0, yaw = ground::Yaw(*car.object);
    while (travelled < metres) {
        const Vec3 before = car.object->position();
        engine.input().GiveDrive(car.body->speed() * kKmh < kmh ? 0.3f : 0, 1);
        engine.Step(kFrame);
        const Vec3 step = car.object->position() - before;
        travelled += std::hypot(step.x, step.z);
        const float now = ground::Yaw(*car.object);
        turned += ground::DeltaAngle(yaw, now);
        yaw = now;
    }
    return std::fabs(turned);
}

class VehicleTest : public ::testing::Test {
  protected:
    VehicleTest() {
        const TestCar made = MakeCar(engine);
        car = made.object;
        body = made.body;
        controller = made.controller;
    }

    // Frames with the pedals and steering as the HUD hands them on.
    void Drive(float throttle, float steer, float seconds) {
        for (int i = 0; i < std::lround(seconds / kFrame); ++i) {
            engine.input().GiveDrive(throttle, steer);
            engine.Step(kFrame);
            topSeen = std::max(topSeen, body->speed());
        }
    }
    float Kmh() const { return body->speed() * kKmh; }
    float Ahead() const {
        const Vec3 v = body->velocity();
        return ground::Dot({v.x, v.z}, ground::Along(ground::Yaw(*car)));
    }
    Engine engine{EngineSettings{"/nonexistent"}};
    GameObject* car = nullptr;
    Rigidbody* body = nullptr;
    CarController* controller = nullptr;
    float topSeen = 0;
};

// The speed profiles the level can put on the car.
constexpr Profile kProfiles[] = {{60, 220, 110}, {80, 270, 140}, {40, 170, 90}};

TEST_F(VehicleTest, EachSpeedProfileReachesItsTopSpeedAndNoMore) {
    for (const Profile& p : kProfiles) {
        SCOPED_TRACE(p.topSpeed);
        Engine run{EngineSettings{"/nonexistent"}};
        const TestCar made = MakeCar(run, p);
        Rigidbody* rb = made.body;
        float top = 0;
        for (int i = 0; i < 60 * 20; ++i) {
            run.input().GiveDrive(1, 0);
            run.Step(kFrame);
            top = std::max(top, rb->speed() * kKmh);
        }
        EXPECT_GT(rb->speed() * kKmh, p.topSpeed * 0.97f);
        EXPECT_LE(top, p.topSpeed * 1.01f);
        EXPECT_FLOAT_EQ(made.controller->throttle(), 1);
    }
}

TEST_F(VehicleTest, AStrongerProfilePullsHarder) {
    const auto secondsTo30 = [](const Profile& p) {
        Engine run{EngineSettings{"/nonexistent"}};
        Rigidbody* rb = MakeCar(run, p).body;
        int frames = 0;
        while (rb->speed() * kKmh < 30 && frames < 6000) {
            run.input().GiveDrive(1, 0);
            run.Step(kFrame);
            ++frames;
        }
        return frames * kFrame;
    };
    const float normal = secondsTo30(kProfiles[0]), fast = secondsTo30(kProfiles[1]),
                slow = secondsTo30(kProfiles[2]);
    EXPECT_LT(fast, normal - 0.2f);
    EXPECT_LT(normal, slow - 0.2f);
}

TEST(VehicleFeel, TurnsTighterSlowThanFast) {
    Engine slowRun{EngineSettings{"/nonexistent"}};
    const float slow = TurnOver(slowRun, MakeCar(slowRun), 15, 20);
    Engine fastRun{EngineSettings{"/nonexistent"}};
    const float fast = TurnOver(fastRun, MakeCar(fastRun), 55, 20);
    EXPECT_GT(slow, 2 * fast);
    EXPECT_GT(fast, 5);  // it still turns at speed
}

TEST_F(VehicleTest, MoreGripSlidesLess) {
    const auto slip = [](float grip) {
        Engine run{EngineSettings{"/nonexistent"}};
        const TestCar made = MakeCar(run);
        GameObject* object = made.object;
        Rigidbody* rb = made.body;
        CarController* c = made.controller;
        c->grip = grip;
        while (rb->speed() * kKmh < 55) {
            run.input().GiveDrive(1, 0);
            run.Step(kFrame);
        }
        float worst = 0;
        for (int i = 0; i < 60; ++i) {
            run.input().GiveDrive(0, 1);
            run.Step(kFrame);
            const Vec3 v = rb->velocity();
            const float sideways =
                std::fabs(ground::Dot({v.x, v.z}, ground::RightOf(ground::Yaw(*object))));
            worst = std::max(worst, sideways);
        }
        return worst;
    };
    const float sticky = slip(1.5f), slick = slip(0.4f);
    EXPECT_LT(sticky, 0.5f);
    EXPECT_GT(slick, 2 * sticky + 0.5f);
}

TEST_F(VehicleTest, BrakesThenReversesAndComesToRestUnderDragTen) {
    Drive(1, 0, 6);
    const Vec3 ran = car->position();
    EXPECT_GT(ran.z, 20);  // it drives where it faces: +z
    Drive(-1, 0, 3);
    EXPECT_LT(Ahead(), 0) << "after stopping, the brake pedal reverses";
    EXPECT_GT(Ahead(), -20 / kKmh - 0.1f);

    Drive(1, 0, 6);
    body->drag = 10;  // the toll booth, the pause menu
    Drive(0, 0, 1.5f);
    EXPECT_LT(body->speed(), 0.05f);
}

// A car of `p` running at its top speed along +z.
TestCar AtTopSpeed(Engine& engine, const Profile& p) {
    const TestCar car = MakeCar(engine, p);
    engine.Step(kFrame);
    car.body->SetVelocity({0, 0, p.topSpeed / kKmh});
    return car;
}

TEST(VehicleHandling, FromTopSpeedTheBrakeStopsItWithin25MetresAndOffThePedalsItLosesHalfIn3s) {
    for (const Profile& p : kVehicles) {
        SCOPED_TRACE(p.topSpeed);
        Engine braking{EngineSettings{"/nonexistent"}};
        const TestCar braked = AtTopSpeed(braking, p);
        float furthest = 0;
        for (int i = 0; i < 60 * 4 && (i < 2 || braked.body->velocity().z > 0.05f); ++i) {
            braking.input().GiveDrive(-1, 0);
            braking.Step(kFrame);
            furthest = std::max(furthest, braked.object->position().z);
        }
        EXPECT_LT(braked.body->velocity().z, 0.05f) << "it stopped";
        EXPECT_LT(furthest, 25) << "metres to a standstill";

        Engine coasting{EngineSettings{"/nonexistent"}};
        const TestCar coasted = AtTopSpeed(coasting, p);
        for (int i = 0; i < 60 * 3; ++i) {
            coasting.input().GiveDrive(0, 0);
            coasting.Step(kFrame);
        }
        EXPECT_LT(coasted.body->speed(), 0.5f * p.topSpeed / kKmh);
        EXPECT_GT(coasted.body->speed(), 0.1f) << "the engine brakes it; it does not stop dead";
    }
}

TEST(VehicleHandling, DrivenIntoAWallAt30DegreesItTurnsAlongItAndKeepsHalfItsSpeed) {
    for (const Profile& p : kVehicles) {
        SCOPED_TRACE(p.topSpeed);
        Engine engine{EngineSettings{"/nonexistent"}};
        GameObject* wall = engine.CreateObject("Wall");
        wall->localPosition = {14, 0, 100};
        wall->AddComponent<Collider>()->size = {4, 3, 400};  // its face at x = 12, along z
        const TestCar car = MakeCar(engine, p);
        car.object->localEulerAngles = {0, 30, 0};  // 30° off the wall, towards it
        engine.Step(kFrame);
        const float top = p.topSpeed / kKmh;
        car.body->SetVelocity({top * 0.5f, 0, top * 0.866f});
        int contact = -1;
        for (int i = 0; i < 60 * 5 && (contact < 0 || i < contact + 60); ++i) {
            engine.input().GiveDrive(1, 0);  // the player keeps the throttle down, the wheel straight
            engine.Step(kFrame);
            if (contact < 0 && car.body->wallContactNormal().x < 0) contact = i;
        }
        ASSERT_GE(contact, 0) << "it reached the wall";
        EXPECT_GT(car.body->velocity().z, 0.5f * top) << "a second later, along the wall";
        EXPECT_LT(car.object->position().x, 12 - 0.9f) << "never into it";
        EXPECT_NEAR(ground::DeltaAngle(ground::Yaw(*car.object), 0), 0, 5) << "it runs along it";
    }
}

TEST_F(VehicleTest, AtACrawlThePedalsChangeDirectionAtOnceAndTheHandbrakeSwingsTheTail) {
    Drive(-1, 0, 3);
    ASSERT_LT(Ahead(), -4) << "backing at its reverse speed";
    Drive(1, 0, 4 * kFrame);
    EXPECT_GT(Ahead(), 0) << "W takes it forward within a few frames";
    Drive(1, 0, 0.5f);
    Drive(-1, 0, 0.2f);
    EXPECT_LT(Ahead(), 0) << "and S back again";

    // At speed in a turn, the handbrake lets the tail out and slows the car.
    const auto slideIn = [](bool handbrake) {
        Engine run{EngineSettings{"/nonexistent"}};
        const TestCar made = MakeCar(run);
        while (made.body->speed() * kKmh < 50) {
            run.input().GiveDrive(1, 0);
            run.Step(kFrame);
        }
        float most = 0;
        for (int i = 0; i < 30; ++i) {
            run.input().GiveDrive(0, 1, handbrake);
            run.Step(kFrame);
            const Vec3 v = made.body->velocity();
            most = std::max(most, std::fabs(ground::Dot({v.x, v.z},
                                                        ground::RightOf(ground::Yaw(*made.object)))));
        }
        return std::pair{most, made.body->speed()};
    };
    const auto [gripSlide, gripSpeed] = slideIn(false);
    const auto [handbrakeSlide, handbrakeSpeed] = slideIn(true);
    EXPECT_GT(handbrakeSlide, gripSlide + 2) << "m/s sideways";
    EXPECT_LT(handbrakeSpeed, gripSpeed);
}

TEST_F(VehicleTest, NothingDrivesWithTheEngineOffOrTheControllerDisabled) {
    controller->StopEngine();
    Drive(1, 1, 2);
    EXPECT_LT(body->speed(), 1e-3f);
    EXPECT_EQ(controller->throttle(), 0);
    controller->SetEnabled(false);
    controller->SetEnabled(true);  // enabling starts the engine again
    Drive(1, 0, 1);
    EXPECT_GT(body->speed(), 1);
    body->isKinematic = true;
    const Vec3 parked = car->position();
    Drive(1, 0, 1);
    EXPECT_EQ(car->position(), parked);
}

TEST_F(VehicleTest, ACarCannotDriveThroughABuilding) {
    GameObject* building = engine.CreateObject("Building");
    building->localPosition = {0, 0, 40};
    building->AddComponent<Collider>()->size = {30, 20, 20};  // its face at z = 30
    float furthest = 0;
    for (int i = 0; i < 60 * 12; ++i) {
        Drive(1, 0, kFrame);
        furthest = std::max(furthest, car->position().z);
    }
    EXPECT_LT(furthest, 30 - 2.25f + 0.1f);
    EXPECT_GT(furthest, 27);  // it got there
}

TEST_F(VehicleTest, CarsCollideWithEachOther) {
    const TestCar parked = MakeCar(engine);
    parked.controller->SetEnabled(false);  // nobody at the wheel
    parked.object->localPosition = {0, 0, 20};
    float gap = 20;
    for (int i = 0; i < 60 * 6; ++i) {
        Drive(1, 0, kFrame);
        gap = std::min(gap, parked.object->position().z - car->position().z);
    }
    EXPECT_GT(gap, 4.5f - 0.1f);  // never closer than nose to tail
    EXPECT_GT(parked.object->position().z, 25);  // shoved along the road
}

TEST_F(VehicleTest, TheHudHandsOnTheHandsByTheSchemeAndNothingOffScreen) {
    GameObject* hud = engine.CreateObject("UI");
    hud->AddComponent<Canvas>();
    hud->AddComponent<DrivingControls>();
    engine.input().Hold(Hands{{}, 0.6f, 0.5f, false});
    const auto steerAfter = [&](int mode, int frames) {
        engine.state<MobileControl>().SetMode(mode);
        engine.input().Hold(Hands{{}, 0.6f, 0, false});
        for (int i = 0; i < 60; ++i) engine.Step(kFrame);
        engine.input().Hold(Hands{{}, 0.6f, 0.5f, false});
        for (int i = 0; i < frames; ++i) engine.Step(kFrame);
        return engine.input().steer();
    };
    EXPECT_FLOAT_EQ(steerAfter(MobileControl::TouchButtons, 30), 1);  // an arrow is all or nothing
    EXPECT_FLOAT_EQ(steerAfter(MobileControl::SteeringWheel, 30), 0.5f);
    EXPECT_LT(steerAfter(MobileControl::SteeringWheel, 3), 0.5f);  // the wheel takes a moment
    EXPECT_NEAR(steerAfter(MobileControl::Tilt, 60), 0.5f, 0.01f);
    EXPECT_LT(steerAfter(MobileControl::Tilt, 3), 0.3f);
    EXPECT_FLOAT_EQ(engine.input().throttle(), 0.6f);

    hud->GetComponent<Canvas>()->SetEnabled(false);
    engine.Step(kFrame);
    EXPECT_EQ(engine.input().throttle(), 0);
    hud->GetComponent<Canvas>()->SetEnabled(true);
    engine.Step(kFrame);
    EXPECT_FLOAT_EQ(engine.input().throttle(), 0.6f);
    hud->SetActive(false);
    EXPECT_EQ(engine.input().throttle(), 0);
    EXPECT_EQ(engine.input().steer(), 0);
}

TEST_F(VehicleTest, TheChaseCameraSettlesBehindItsCar) {
    GameObject* camera = engine.CreateObject("ChaseCamera");
    camera->AddComponent<ChaseCamera>()->target = controller;
    car->localEulerAngles = {0, 90, 0};
    Drive(1, 0, 3);
    Drive(0, 0, 2);
    const Vec3 behind = car->position() - camera->position();
    EXPECT_NEAR(behind.x, 6.5f, 1.5f);  // the car faces +x; the camera trails it
    EXPECT_NEAR(behind.z, 0, 0.5f);
    EXPECT_NEAR(camera->position().y, 2.5f, 0.1f);
    EXPECT_NEAR(ground::DeltaAngle(ground::Yaw(*camera), 90), 0, 2);
}

}  // namespace
}  // namespace mobtown
