/*
 * Separates input from placement: drag events switch isDrag, Update turns finger movement into two
 * angles, and LateUpdate builds the pose from them. The pose is computed afresh each frame from
 * target, distance and angles, so a moving target is followed even without a touch.
 */
#include "menu/camera_motion_control.h"

#include <algorithm>

#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "platform/physics/physics2d.h"

namespace mobtown {

MOBTOWN_TYPE(CameraMotionControl)

void CameraMotionControl::Describe(Describer<CameraMotionControl>& d) {
    MOBTOWN_FIELD(d, target);
    MOBTOWN_FIELD(d, distance);
    MOBTOWN_FIELD(d, orbitSpeed);
    MOBTOWN_FIELD(d, verticalAngleLimit);
    MOBTOWN_FIELD(d, currentX);
    MOBTOWN_FIELD(d, currentY);
    MOBTOWN_FIELD(d, Image);
    MOBTOWN_FIELD(d, isDrag);
    // HandleDragEvent attaches these handlers by name, so a rename has to be made in both places.
    MOBTOWN_OP(d, OnPointerDrag);
    MOBTOWN_OP(d, OnEndDrag);
    MOBTOWN_OP(d, HandleDragEvent);
}

void CameraMotionControl::Awake() {
    HandleDragEvent();
}

void CameraMotionControl::HandleDragEvent() {
    Image.With([this](DragArea& area) {
        area.onDrag.AddListener(*this, "OnPointerDrag");
        area.onEndDrag.AddListener(*this, "OnEndDrag");
    });
}

void CameraMotionControl::OnPointerDrag() {
    isDrag = true;
}

void CameraMotionControl::OnEndDrag() {
    isDrag = false;
}

bool CameraMotionControl::IsTouchOnImage(const Touch& touch) const {
    const DragArea* area = Image.get();
    if (!area) return false;
    // The area may lie anywhere among the hits, but a hit on a child object does not count.
    for (const UIElement* hit : UiRaycast(touch.position.x, touch.position.y))
        if (hit->gameObject() == area->gameObject()) return true;
    return false;
}

void CameraMotionControl::Update() {
    const int touches = Touchscreen::touchCount();
    if (touches == 0) return;
    Touch touch = Touchscreen::GetTouch(0);
    // The second finger is considered only when the first is off the area; further touches are not
    // read.
    if (!IsTouchOnImage(touch)) {
        if (touches < 2) return;
        touch = Touchscreen::GetTouch(1);
    }
    if (touch.phase != TouchPhase::Moved || !isDrag) return;
    // With orbitSpeed 10 and a frame of 0.02 seconds, step is 0.2, so a 20 pixel move turns the
    // camera 4 degrees.
    const float step = orbitSpeed * Time::deltaTime();
    currentX += touch.deltaPosition.x * step;
    // A finger moving up lowers the camera.
    currentY = std::clamp(currentY - touch.deltaPosition.y * step, verticalAngleLimit.x,
                          verticalAngleLimit.y);
}

void CameraMotionControl::LateUpdate() {
    const GameObject* aim = target.get();
    if (!aim) return;
    // The elevation is negated because a positive pitch tips the forward axis down. At azimuth 0,
    // elevation 30 and distance 5 the camera sits 2.5 above the target and about 4.33 along z.
    const Quat turn = Quat::FromEuler({-currentY, currentX, 0});
    const Vec3 focus = aim->position();
    const Vec3 at = focus + turn.Rotate({0, 0, 1}) * distance;
    gameObject()->SetPositionAndRotation(at, Quat::LookRotation(focus - at));
}

}  // namespace mobtown
