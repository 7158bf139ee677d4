#pragma once
// The on-foot character: where the camera rig is placed at set-up and whether "Fail"
// volumes fail the level. Its trigger reactions belong to the walk to the car.
#include "platform/core/object.h"

namespace mobtown {

class GameManager;

class Player : public Script {
    MOBTOWN_COMPONENT(Player, Script)
  public:
    static Ref<Player> Instance;

    void Awake() override;

    Ref<GameManager> Gm;
    ObjRef CameraPos;  // a pose
    bool CanDetectTriggers = false;
};

}  // namespace mobtown
