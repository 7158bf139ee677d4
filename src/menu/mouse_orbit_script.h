#pragma once
// A camera that circles its target by itself, a fixed step each frame, easing toward the
// pose it aims for.
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace mobtown {

class MouseOrbitScript : public Script {
    MOBTOWN_COMPONENT(MouseOrbitScript, Script)
  public:
    ObjRef target;
    float distance = 10;
    float lerpSpeed = 15;
    float xSpeed = 250;
    float yMinLimit = -20;
    float yMaxLimit = 80;
    float x = 0;    // yaw, degrees
    float y = 0;    // pitch, degrees
    Quat rotation;  // the pose aimed for
    Vec3 position;

    void Start() override;
    void Update() override;
};

}  // namespace mobtown
