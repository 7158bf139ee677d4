#pragma once
// A player car for the driving tests, built as the level's scene builds one, and the
// three cars of the garage as the scene tunes them.
#include <cmath>

#include "platform/core/engine.h"
#include "platform/device/input.h"
#include "platform/kits/vehicle.h"
#include "platform/physics/physics.h"

namespace mobtown {

constexpr float kKmh = 3.6f;

struct TestCar {
    GameObject* object;
    Rigidbody* body;
    CarController* controller;
};

// A player car as the scene has it, at the origin facing +z.
inline TestCar MakeCar(Engine& engine) {
    GameObject* car = engine.CreateObject("Car");
    auto* body = car->AddComponent<Rigidbody>();
    body->mass = 1200;
    body->drag = 0.01f;
    car->AddComponent<Collider>()->size = {2, 1.5f, 4.5f};
    return {car, body, car->AddComponent<CarController>()};
}

struct Profile {
    float topSpeed, torque, steerSpeed;
};

inline TestCar MakeCar(Engine& engine, const Profile& p) {
    const TestCar car = MakeCar(engine);
    car.controller->topSpeed = p.topSpeed;
    car.controller->maxEngineTorque = p.torque;
    car.controller->highSpeedSteerSpeed = p.steerSpeed;
    return car;
}

// The three cars of the garage, as the level's scene tunes them; the last is the fastest.
constexpr Profile kVehicles[] = {{60, 220, 110}, {70, 240, 120}, {85, 280, 150}};

// A run of its own with one car of `p` in it, at the origin facing +z.
struct CarRun {
    static constexpr float kFrame = 1.0f / 60;

    explicit CarRun(const Profile& p = kVehicles[0]) : car(MakeCar(engine, p)) {}

    // Frames with the pedals and steering held as the HUD hands them on; `each` sees every
    // one after it ran.
    template <class Each>
    void Drive(float throttle, float steer, float seconds, Each each) {
        for (long i = 0; i < std::lround(seconds / kFrame); ++i) {
            engine.input().GiveDrive(throttle, steer);
            engine.Step(kFrame);
            each();
        }
    }
    void Drive(float throttle, float steer, float seconds) {
        Drive(throttle, steer, seconds, [] {});
    }

    // A block no car drives through, `size` across (x), high and long (z), standing at `at`.
    GameObject* Wall(Vec3 at, Vec3 size) {
        GameObject* wall = engine.CreateObject("Wall");
        wall->localPosition = at;
        wall->AddComponent<Collider>()->size = size;
        return wall;
    }

    Engine engine{EngineSettings{"/nonexistent"}};
    TestCar car;
};

}  // namespace mobtown
