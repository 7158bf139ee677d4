#include "platform/kits/character.h"

namespace mobtown {

MOBTOWN_TYPE(CameraController)

void CameraController::Describe(Describer<CameraController>& d) {
    d.Field("autoRecenterDelay", &CameraController::autoRecenterDelay);
}

MOBTOWN_TYPE(HitMarker)

void HitMarker::Describe(Describer<HitMarker>&) {}

}  // namespace mobtown
