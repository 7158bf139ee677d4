#pragma once
// The vehicle kit: the car controller of each player car, the chase camera that follows
// the car in play, and the control scheme of the driving HUD.
#include "platform/core/object.h"
#include "platform/physics/physics.h"

namespace mobtown {

// The drive of one car, tuned for a thumb or a keyboard as top-down city games are.
// While the controller is enabled it works the car's Rigidbody each physics step: the
// tyres hold the car against sliding sideways up to their grip, and while the engine runs
// the pedals, steering and handbrake of `Input` drive it. Off the pedals the engine brakes
// hard; at a walking pace the pedals change between forward and reverse at once; the
// handbrake locks the rear wheels, so the tail swings out. Against a wall or a building
// the car turns along it and scrapes on. The engine runs while the controller is enabled
// on an active car, unless it was stopped; enabling it again starts it again. A kinematic
// body is not driven.
class CarController : public Script, private PhysicsDriver {
    MOBTOWN_COMPONENT(CarController, Script)
  public:
    void OnEnable() override;
    void OnDisable() override;
    // The engine goes off; the controller stays enabled.
    void StopEngine();
    bool engineRunning() const { return engineRunning_; }

    // Tuning in the kit's units; a speed profile sets the first three.
    float topSpeed = 60;              // km/h, the engine pushes no further
    float maxEngineTorque = 220;      // the drive at full throttle (20 N at the wheels each)
    float highSpeedSteerSpeed = 110;  // km/h at which steering has narrowed to its high-speed angle
    float maxSteerAngle = 35;         // degrees, at a standstill
    float highSpeedSteerAngle = 8;    // degrees, from highSpeedSteerSpeed on
    float grip = 1.2f;                // sideways hold of the tyres, in g
    float wheelBase = 2.6f;           // metres between the axles

    // What it applies this step, -1..1: throttle (below 0 brake, then reverse) and steer;
    // and whether the handbrake is on.
    float throttle() const { return throttle_; }
    float steer() const { return steer_; }
    bool handbrake() const { return handbrake_; }

  private:
    void FixedStep(float dt) override;

    bool engineRunning_ = false;
    float throttle_ = 0;
    float steer_ = 0;
    bool handbrake_ = false;
};

// The camera that chases the car being driven: behind and above it, turning with it. Over
// the city seen from above it frames the road ahead: the faster the car goes the more
// ground it takes in and the further it looks ahead of the way the car moves, so that at
// top speed a few seconds of road lie ahead of the nose; at a crawl it stays close. It
// eases there as a damped spring, so the picture glides when the car brakes, backs up or
// stops dead; on a new car it starts settled.
class ChaseCamera : public Script {
    MOBTOWN_COMPONENT(ChaseCamera, Script)
  public:
    Ref<CarController> target;
    float distance = 6.5f;  // metres behind the car
    float height = 2.5f;    // metres above it
    void OnEnable() override;
    void LateUpdate() override;

    // The ground point (x, z) the picture is centred on, as an offset from the car.
    Vec2 lookAhead() const { return lookAhead_; }
    // Metres of ground from the top of the picture to its bottom.
    float span() const { return span_; }

  private:
    const CarController* framed_ = nullptr;  // the car the framing has settled on
    Vec2 lookAhead_, lookAheadPace_;
    float span_ = 34, spanPace_ = 0;
};

// The pedals and steering of the driving HUD. While on screen it hands `Input` what the
// player's hands hold as the control scheme in force passes it on: the touch arrows
// steer full left or right, the steering wheel turns at a hand's pace, tilting the phone
// answers with a short lag; the handbrake is all or nothing. Off screen it gives nothing.
class DrivingControls : public Script {
    MOBTOWN_COMPONENT(DrivingControls, Script)
  public:
    void Update() override;
    void OnDisable() override;

  private:
    float steer_ = 0;
    bool giving_ = false;
};

// The control scheme of the driving HUD, one for every car of a run
// (`engine.state<MobileControl>()`).
class MobileControl {
  public:
    MOBTOWN_RECORD(MobileControl)

    static constexpr int TouchButtons = 0;
    static constexpr int Tilt = 1;
    static constexpr int SteeringWheel = 2;
    static constexpr int Joystick = 3;

    int Mode() const { return mode_; }
    // A number that names no scheme is refused with an error line; the scheme stays.
    void SetMode(int mode);

  private:
    int mode_ = TouchButtons;
};

}  // namespace mobtown
