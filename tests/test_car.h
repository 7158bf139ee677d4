#pragma once
// A player car for the driving tests, built as the level's scene builds one, and the
// three cars of the garage as the scene tunes them.
#include "platform/core/engine.h"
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

}  // namespace mobtown
