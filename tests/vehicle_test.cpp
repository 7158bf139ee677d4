// The car as a player feels it: it reaches its top speed and no more, the speed profiles
// differ, it turns tighter slow than fast, slides less with more grip, brakes, reverses,
// stops under a drag of 10, cannot pass a building; and the driving HUD's schemes.
#include "platform/kits/vehicle.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/engine.h"
#include "platform/device/input.h"
#include "platform/kits/ground_plane.h"
#include "platform/physics/physics.h"
#include "platform/ui/ui.h"
#include "test_car.h"

namespace mobtown {
namespace {

constexpr float kFrame = CarRun::kFrame;

// Degrees a car turns over `metres` at a steady `kmh` with full lock.
float TurnOver(float kmh, float metres) {
    CarRun run;
    Engine& engine = run.engine;
    const TestCar& car = run.car;
    while (car.body->speed() * kKmh < kmh) run.Drive(1, 0, kFrame);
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

// Metres a second the car goes the way it faces (below 0 backing up).
float Ahead(const TestCar& car) {
    const Vec3 v = car.body->velocity();
    return ground::Dot({v.x, v.z}, ground::Along(ground::Yaw(*car.object)));
}

class VehicleTest : public ::testing::Test {
  protected:
    void Drive(float throttle, float steer, float seconds) { run.Drive(throttle, steer, seconds); }
    float Ahead() const { return mobtown::Ahead(run.car); }
    CarRun run;
    Engine& engine = run.engine;
    GameObject* car = run.car.object;
    Rigidbody* body = run.car.body;
    CarController* controller = run.car.controller;
};

// The speed profiles the level can put on the car.
constexpr Profile kProfiles[] = {{60, 220, 110}, {80, 270, 140}, {40, 170, 90}};

TEST(VehicleSpeed, EachSpeedProfileReachesItsTopSpeedAndNoMore) {
    for (const Profile& p : kProfiles) {
        SCOPED_TRACE(p.topSpeed);
        CarRun run(p);
        const TestCar& car = run.car;
        float top = 0;
        run.Drive(1, 0, 20, [&] { top = std::max(top, car.body->speed() * kKmh); });
        EXPECT_GT(car.body->speed() * kKmh, p.topSpeed * 0.97f);
        EXPECT_LE(top, p.topSpeed * 1.01f);
        EXPECT_FLOAT_EQ(car.controller->throttle(), 1);
    }
}

TEST(VehicleSpeed, AStrongerProfilePullsHarder) {
    const auto secondsTo30 = [](const Profile& p) {
        CarRun run(p);
        int frames = 0;
        for (; run.car.body->speed() * kKmh < 30 && frames < 6000; ++frames)
            run.Drive(1, 0, kFrame);
        return frames * kFrame;
    };
    const float normal = secondsTo30(kProfiles[0]), fast = secondsTo30(kProfiles[1]),
                slow = secondsTo30(kProfiles[2]);
    EXPECT_LT(fast, normal - 0.2f);
    EXPECT_LT(normal, slow - 0.2f);
}

TEST(VehicleFeel, TurnsTighterSlowThanFast) {
    const float slow = TurnOver(15, 20);
    const float fast = TurnOver(55, 20);
    EXPECT_GT(slow, 2 * fast);
    EXPECT_GT(fast, 5);  // it still turns at speed
}

// Metres a second the car slides sideways.
float Sideways(const TestCar& car) {
    const Vec3 v = car.body->velocity();
    return std::fabs(ground::Dot({v.x, v.z}, ground::RightOf(ground::Yaw(*car.object))));
}

TEST(VehicleFeel, MoreGripSlidesLess) {
    const auto slip = [](float grip) {
        CarRun run;
        run.car.controller->grip = grip;
        while (run.car.body->speed() * kKmh < 55) run.Drive(1, 0, kFrame);
        float worst = 0;
        run.Drive(0, 1, 1, [&] { worst = std::max(worst, Sideways(run.car)); });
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
    // Reversing is held to 20 km/h, about 5.56 m/s, so with the tolerance the value stays above
    // -5.66.
    EXPECT_GT(Ahead(), -20 / kKmh - 0.1f);

    Drive(1, 0, 6);
    body->drag = 10;  // the toll booth, the pause menu
    Drive(0, 0, 1.5f);
    EXPECT_LT(body->speed(), 0.05f);
}

// A car of `p` set going at its top speed, `yaw` degrees off +z towards +x.
struct AtTopSpeed : CarRun {
    explicit AtTopSpeed(const Profile& p, float yaw = 0) : CarRun(p) {
        car.object->localEulerAngles = {0, yaw, 0};
        engine.Step(kFrame);
        const Vec2 way = ground::Along(ground::Yaw(*car.object)) * (p.topSpeed / kKmh);
        car.body->SetVelocity({way.x, 0, way.y});
    }
};

TEST(VehicleHandling, FromTopSpeedTheBrakeStopsItWithin25MetresAndOffThePedalsItLosesHalfIn3s) {
    for (const Profile& p : kVehicles) {
        SCOPED_TRACE(p.topSpeed);
        AtTopSpeed braking(p);
        const TestCar& braked = braking.car;
        float furthest = 0;
        for (int i = 0; i < 60 * 4 && (i < 2 || braked.body->velocity().z > 0.05f); ++i)
            braking.Drive(-1, 0, kFrame,
                          [&] { furthest = std::max(furthest, braked.object->position().z); });
        EXPECT_LT(braked.body->velocity().z, 0.05f) << "it stopped";
        EXPECT_LT(furthest, 25) << "metres to a standstill";

        AtTopSpeed coasting(p);
        coasting.Drive(0, 0, 3);
        EXPECT_LT(coasting.car.body->speed(), 0.5f * p.topSpeed / kKmh);
        EXPECT_GT(coasting.car.body->speed(), 0.1f)
            << "the engine brakes it; it does not stop dead";
    }
}

TEST(VehicleHandling, DrivenIntoAWallAt30DegreesItTurnsAlongItAndKeepsHalfItsSpeed) {
    for (const Profile& p : kVehicles) {
        SCOPED_TRACE(p.topSpeed);
        AtTopSpeed run(p, 30);                // 30° off the wall, towards it
        run.Wall({14, 0, 100}, {4, 3, 400});  // its face at x = 12, along z
        const TestCar& car = run.car;
        const float top = p.topSpeed / kKmh;
        int contact = -1;
        // The player keeps the throttle down, the wheel straight.
        for (int i = 0; i < 60 * 5 && (contact < 0 || i < contact + 60); ++i)
            run.Drive(1, 0, kFrame, [&] {
                if (contact < 0 && car.body->wallContactNormal().x < 0) contact = i;
            });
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
        CarRun run;
        while (run.car.body->speed() * kKmh < 50) run.Drive(1, 0, kFrame);
        float most = 0;
        for (int i = 0; i < 30; ++i) {
            run.engine.input().GiveDrive(0, 1, handbrake);
            run.engine.Step(kFrame);
            most = std::max(most, Sideways(run.car));
        }
        return std::pair{most, run.car.body->speed()};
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
    // The controller reports no throttle although the pedal is still held at 1.
    EXPECT_EQ(controller->throttle(), 0);
    controller->SetEnabled(false);
    controller->SetEnabled(true);  // enabling starts the engine again
    Drive(1, 0, 1);
    EXPECT_GT(body->speed(), 1);
    body->isKinematic = true;
    const Vec3 parked = car->position();
    Drive(1, 0, 1);
    // The car was moving when it became kinematic, so exact equality shows that neither the pedal
    // nor its earlier speed moves it.
    EXPECT_EQ(car->position(), parked);
}

TEST_F(VehicleTest, ACarCannotDriveThroughABuilding) {
    run.Wall({0, 0, 40}, {30, 20, 20});  // a building, its face at z = 30
    float furthest = 0;
    run.Drive(1, 0, 12, [&] { furthest = std::max(furthest, car->position().z); });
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
    EXPECT_GT(gap, 4.5f - 0.1f);                 // never closer than nose to tail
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
    // Measured from the camera to the car, so a positive x means the camera is behind a car that
    // faces +x.
    const Vec3 behind = car->position() - camera->position();
    EXPECT_NEAR(behind.x, 6.5f, 1.5f);  // the car faces +x; the camera trails it
    EXPECT_NEAR(behind.z, 0, 0.5f);
    EXPECT_NEAR(camera->position().y, 2.5f, 0.1f);
    EXPECT_NEAR(ground::DeltaAngle(ground::Yaw(*camera), 90), 0, 2);
}

}  // namespace
}  // namespace mobtown
