#pragma once
// The vehicle kit: the car controller of each player car, the chase camera that follows
// the car in play, and the control scheme of the driving HUD.
#include "platform/core/object.h"

namespace mobtown {

// The drive of one car: its engine and its tuning. The engine runs while the controller
// is enabled on an active car, unless it was stopped; enabling it again starts it again.
class CarController : public Script {
    MOBTOWN_COMPONENT(CarController, Script)
  public:
    void OnEnable() override;
    void OnDisable() override;
    // The engine goes off; the controller stays enabled.
    void StopEngine();
    bool engineRunning() const { return engineRunning_; }

    // Tuning in the kit's units; a speed profile sets all three.
    float topSpeed = 60;
    float maxEngineTorque = 220;
    float highSpeedSteerSpeed = 110;  // the speed at which steering reaches its high-speed angle

  private:
    bool engineRunning_ = false;
};

// The camera that chases the car being driven.
class ChaseCamera : public Behaviour {
    MOBTOWN_COMPONENT(ChaseCamera, Behaviour)
  public:
    Ref<CarController> target;
};

// The control scheme of the driving HUD, one for every car, for the whole application run.
class MobileControl {
  public:
    MOBTOWN_RECORD(MobileControl)

    static constexpr int TouchButtons = 0;
    static constexpr int Tilt = 1;
    static constexpr int SteeringWheel = 2;
    static constexpr int Joystick = 3;

    static int Mode() { return mode_; }
    // A number that names no scheme is refused with an error line; the scheme stays.
    static void SetMode(int mode);

  private:
    static int mode_;
};

}  // namespace mobtown
