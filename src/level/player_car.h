#pragma once
// The component on each player vehicle. It shows the enter ring when the car is put into
// play, holds where the character gets out, and reacts to the car reaching a toll booth
// or the end of the level's drive, where it runs the level's end-of-drive sequence.
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace mobtown {

class AnimationsHandler;
class GameManager;

class PlayerCar : public Script {
    MOBTOWN_COMPONENT(PlayerCar, Script)
  public:
    // The car started last is the run's `Live<PlayerCar>` (described as `instance`).

    Ref<AnimationsHandler> Ah;
    Ref<GameManager> Gm;
    ObjRef EnterRing;           // inside it the player can get in
    ObjRef PlayerCarDriver;     // the driver figure shown while the player drives
    ObjRef PlayerExitPos;       // a pose: where the character gets out
    ObjRef CharacterCameraPos;  // a pose: the camera rig after getting out
    bool IsEnteredInCar = false;

    void Start() override;
    void OnTriggerEnter(Collider& other) override;

    Routine EndPosDely();
    Routine Lvl5CutSceneCor();

  private:
    void ReachEndPos(GameObject& volume);
    void ReachToolTax(GameObject& volume);
    void StartEndPosDely();
    void StartLvl5CutSceneCor();
    bool Collaborators(GameManager*& gm, AnimationsHandler*& ah);
    void SetDrag(float drag);
    // The car waits at the level's second pose, moved through physics and set directly.
    void Park(GameManager& gm, AnimationsHandler& ah);
    // The kill counter and the level's end-of-drive instruction panel.
    static void ShowFightHud(GameManager& gm, AnimationsHandler& ah);
};

}  // namespace mobtown
