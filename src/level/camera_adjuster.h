#pragma once
// A component the gameplay scene carries on its camera rig; it has no data and no
// operations of its own.
#include "platform/core/object.h"

namespace mobtown {

class CameraAdjuster : public Behaviour {
    MOBTOWN_COMPONENT(CameraAdjuster, Behaviour)
};

}  // namespace mobtown
