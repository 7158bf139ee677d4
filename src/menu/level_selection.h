#pragma once
// The level list of the main menu. It opens the levels the player has earned, and a
// chosen level is loaded after four seconds of a loading panel with a banner. The choice
// travels to the gameplay scene in `LevelNo`, which that scene plays and advances for
// the next level.
#include "platform/core/list.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace mobtown {

class LevelSelection : public Script {
    MOBTOWN_COMPONENT(LevelSelection, Script)
  public:
    // Entry i covers the button of the level with index i + 1 while it is locked: the
    // first level is always open and its button is in neither list.
    List<ObjRef> Lockbtn;
    List<ObjRef> UnLockbtn;  // entry i opens once the level with index i is completed
    ObjRef LevelPanel;
    ObjRef LoadingPanel;
    ObjRef Level1CompleteImage;  // hidden until the first level has been completed
    // The chosen level is the run's `LevelNo` (core/game_state.h): 0-based, 0 when the
    // application starts, never saved.

    void Start() override;

    void LevelSelect(int No);
    void UnlockLevels();
    Routine ChangeScene();
};

}  // namespace mobtown
