#include "platform/kits/character.h"

#include "platform/core/describe.h"

namespace mobtown {

MOBTOWN_TYPE(CameraController)

void CameraController::Describe(Describer<CameraController>& d) {
    MOBTOWN_FIELD(d, autoRecenterDelay);
}

MOBTOWN_TYPE(HitMarker)

void HitMarker::Describe(Describer<HitMarker>&) {}

}  // namespace mobtown
