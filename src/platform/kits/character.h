#pragma once
// The third-person character kit: walking, the on-foot controls, the camera rig's
// controller, the hit-marker effect and the HUD's health bar.
// The character's health is the kit's Health component (health.h).
#include "platform/core/object.h"
#include "platform/kits/health.h"
#include "platform/physics/physics.h"

namespace mobtown {

// The controller of the camera rig that follows the character on foot: it keeps over its
// `target` and, once the character has faced away for `autoRecenterDelay` seconds, turns
// back behind it.
class CameraController : public Script {
    MOBTOWN_COMPONENT(CameraController, Script)
  public:
    // Seconds without camera input after which the view turns back behind the character.
    float autoRecenterDelay = 1;
    ObjRef target;
    void LateUpdate() override;

  private:
    float facedAway_ = 0;
};

// The on-foot character's legs: each physics step it walks (runs, with the stick pushed
// past 0.7) where the move stick of `Input` points, turning to face the way it goes. The
// stick is read as the player sees the ground: forward is where `view` faces, for a
// picture that turns with it; with no view, the city's own north (+z), up the picture of
// the city drawn from above. Its Rigidbody's colliders are what it bumps with: walls and
// cars stop it.
class CharacterMovement : public Script, private PhysicsDriver {
    MOBTOWN_COMPONENT(CharacterMovement, Script)
  public:
    float walkSpeed = 2.2f;  // m/s
    float runSpeed = 5.5f;   // m/s
    float turnSpeed = 720;   // degrees a second
    ObjRef view;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void FixedStep(float dt) override;
};

// The on-foot move stick and fire button of the character's HUD: while on screen it hands
// `Input` what the player's hands hold; off screen it gives nothing.
class OnFootControls : public Script {
    MOBTOWN_COMPONENT(OnFootControls, Script)
  public:
    void Update() override;
    void OnDisable() override;

  private:
    bool giving_ = false;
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
    // Flashes over `hit` (what the shot hit), wherever it goes while the marker shows.
    void FlashOn(GameObject& hit);
    bool showing() const { return left_ > 0; }
    const GameObject* target() const { return target_.get(); }

    float flashTime = 0.2f;  // seconds of scaled time

  private:
    void Show(bool on);
    float left_ = 0;
    ObjRef target_;  // none: it shows where its rectangle lies
};

// The HUD's health bar: each frame, after the frame's hits, the Image on its object fills
// to the share of `health` left (current over maximum, 0 to 1).
class HealthBar : public Script {
    MOBTOWN_COMPONENT(HealthBar, Script)
  public:
    void OnEnable() override { Show(); }
    void LateUpdate() override { Show(); }

    Ref<Health> health;

  private:
    void Show();
};

}  // namespace mobtown
