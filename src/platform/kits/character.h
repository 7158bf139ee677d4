#pragma once
// The third-person character kit: the camera rig's controller and the hit-marker effect.
// The character's health is the kit's Health component (health.h).
#include "platform/core/object.h"

namespace mobtown {

// The controller of the camera rig that follows the character on foot.
class CameraController : public Behaviour {
    MOBTOWN_COMPONENT(CameraController, Behaviour)
  public:
    // Seconds without camera input after which the view turns back behind the character.
    float autoRecenterDelay = 1;
};

// The effect that marks a hit on screen; the level switches it with the character's HUD.
class HitMarker : public Behaviour {
    MOBTOWN_COMPONENT(HitMarker, Behaviour)
};

}  // namespace mobtown
