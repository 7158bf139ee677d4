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

// The mark that flashes on screen when the character's shot hits: the Image on its object
// shows for `flashTime` seconds after each hit. The level switches it with the character's
// HUD; while it is disabled no hit shows.
class HitMarker : public Script {
    MOBTOWN_COMPONENT(HitMarker, Script)
  public:
    void Awake() override;
    void Update() override;
    void OnDisable() override;

    void Flash();
    bool showing() const { return left_ > 0; }

    float flashTime = 0.2f;  // seconds of scaled time

  private:
    void Show(bool on);
    float left_ = 0;
};

}  // namespace mobtown
