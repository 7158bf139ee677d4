#include "platform/kits/vehicle.h"

#include <string>

#include "platform/core/describe.h"

namespace mobtown {

MOBTOWN_TYPE(CarController)

void CarController::Describe(Describer<CarController>& d) {
    d.ReadOnly("engineRunning", [](const CarController& c) { return c.engineRunning_; });
    MOBTOWN_FIELD(d, topSpeed);
    MOBTOWN_FIELD(d, maxEngineTorque);
    MOBTOWN_FIELD(d, highSpeedSteerSpeed);
    MOBTOWN_OP(d, StopEngine);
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
    MOBTOWN_FIELD(d, target);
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
