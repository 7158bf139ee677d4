#include "platform/kits/character.h"

namespace mobtown {

MOBTOWN_REGISTER(CameraController)

void CameraController::Describe(Describer<CameraController>& d) {
    d.Field("autoRecenterDelay", &CameraController::autoRecenterDelay);
}

MOBTOWN_REGISTER(HitMarker)

void HitMarker::Describe(Describer<HitMarker>&) {}

}  // namespace mobtown
