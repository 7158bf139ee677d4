#include "platform/kits/vehicle.h"

#include <string>

namespace mobtown {

MOBTOWN_TYPE(CarController)

void CarController::Describe(Describer<CarController>& d) {
    d.ReadOnly("engineRunning", [](const CarController& c) { return c.engineRunning_; });
    d.Field("topSpeed", &CarController::topSpeed);
    d.Field("maxEngineTorque", &CarController::maxEngineTorque);
    d.Field("highSpeedSteerSpeed", &CarController::highSpeedSteerSpeed);
    d.Op("StopEngine", &CarController::StopEngine);
}

void CarController::OnEnable() {
    engineRunning_ = true;
}

void CarController::OnDisable() {
    engineRunning_ = false;
}

void CarController::StopEngine() {
    engineRunning_ = false;
}

MOBTOWN_TYPE(ChaseCamera)

void ChaseCamera::Describe(Describer<ChaseCamera>& d) {
    d.Field("target", &ChaseCamera::target);
}

int MobileControl::mode_ = MobileControl::TouchButtons;

MOBTOWN_TYPE(MobileControl)

void MobileControl::Describe(Describer<MobileControl>& d) {
    d.Static("mode", &MobileControl::mode_, MobileControl::TouchButtons);
}

void MobileControl::SetMode(int mode) {
    if (mode < TouchButtons || mode > Joystick) {
        Log::Error("MobileControl: no control mode " + std::to_string(mode));
        return;
    }
    mode_ = mode;
}

}  // namespace mobtown
