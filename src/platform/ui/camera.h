#pragma once
// A view of the scene: the game switches cameras on and off and sets how far they see.
#include "platform/core/object.h"

namespace mobtown {

class Camera : public Behaviour {
    MOBTOWN_COMPONENT(Camera, Behaviour)
  public:
    // Nothing further away than this, in world units, is drawn.
    float farClipPlane = 1000;
};

}  // namespace mobtown
