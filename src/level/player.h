#pragma once
// The on-foot character: where the camera rig is placed at set-up, and what the volumes
// it walks into do: a "Fail" volume fails the level (from set-up on), the enter ring of
// the car shows the enter button while the character stands in it, and a jail gate opens
// once.
#include "platform/core/object.h"

namespace mobtown {

class GameManager;

class Player : public Script {
    MOBTOWN_COMPONENT(Player, Script)
  public:
    // The character that started last is the run's `Live<Player>` (described as
    // `Instance`).

    void Awake() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    Ref<GameManager> Gm;
    ObjRef CameraPos;  // a pose
    bool CanDetectTriggers = false;
};

}  // namespace mobtown
