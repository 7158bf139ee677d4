#pragma once
// The garage camera: it orbits the vehicle on show while the player drags a finger over
// its drag area, and always looks at it. Angles are degrees; `currentY` above 0 lifts the
// camera over its target.
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/ui/drag.h"
#include "platform/ui/touch.h"

namespace mobtown {

class CameraMotionControl : public Script {
    MOBTOWN_COMPONENT(CameraMotionControl, Script)
  public:
    ObjRef target;
    float distance = 5;
    // Degrees per pixel of finger movement per second of frame time.
    float orbitSpeed = 10;
    Vec2 verticalAngleLimit{-30, 60};  // lowest and highest elevation
    float currentX = 0;                // azimuth
    float currentY = 0;                // elevation
    Ref<DragArea> Image;               // touches are tested against its own object
    bool isDrag = false;               // the drag area reports a drag in progress

    void Awake() override;
    void Update() override;
    void LateUpdate() override;

    void OnPointerDrag();
    void OnEndDrag();
    bool IsTouchOnImage(const Touch& touch) const;
    void HandleDragEvent();
};

}  // namespace mobtown
