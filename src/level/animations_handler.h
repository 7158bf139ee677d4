#pragma once
// The level intro director of "Gangster Mode". It acts first when the scene starts: it
// fixes the level index for the whole scene, applies the memory-tier settings, loads the
// shared city environment, plays the level's intro and then hands the level over to the
// on-foot character and the level controller. It also holds the character's parts and the
// black panel that the level flow switches later.
#include <string>

#include "platform/core/list.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/kits/character.h"
#include "platform/kits/timeline.h"
#include "platform/ui/animator.h"
#include "platform/ui/camera.h"
#include "platform/ui/ui.h"

namespace mobtown {

class GameManager;

class AnimationsHandler : public Script {
    MOBTOWN_COMPONENT(AnimationsHandler, Script)
  public:
    // The live director (`Live<AnimationsHandler>`, described as `Instance`); the ad
    // manager skips the intro through it.

    bool IsTesting = false;  // play level `LevelNo` whatever the level list chose
    int LevelNo = 0;
    Ref<GameManager> Gm;           // disabled in the scene until the hand-over
    Ref<Timeline> Level1Timeline;  // replayed by level index 2's end of drive
    Ref<Animator> SkipBtonAnimatior;
    ObjRef BlackPanel;
    ObjRef Lvl2PoliceCallMan;  // walks its waypoints for one second of level index 0's intro
    ObjRef SkipBton;
    ObjRef SkipTutorialPanel;
    ObjRef Lvl1ThingsOff;  // extra scenery of memory tier 2
    ObjRef Lvl2ThingsOff;
    ObjRef Lvl3CutSceneisland;
    ObjRef Lvl5MidCutSceneFolder;
    ObjRef NoNetPanel;
    List<ObjRef> Levels;  // each level's intro cutscene root
    List<ObjRef> TpsPlayerStartPoses;
    List<ObjRef> TpsPlayerSecondPoses;
    List<ObjRef> LvlTextFolders;
    bool CanSpawnTraffic = false;
    Ref<HitMarker> HitMaker;
    Ref<Camera> PlayerCamera;
    Ref<Camera> ChaseCamera;
    Ref<Canvas> PlayerCanvas;
    ObjRef PlayerMesh;
    ObjRef PlayerCharacterMainObj;
    int Lvl = 0;  // the level being played, fixed when the scene starts

    void Start() override;

    void VariavleDeclare();
    Routine LoadEnvAsyn(std::string Path);
    Routine StartAnimations();
    void TpsPlayer();
    void SkipBtonFn();
    void SkipFnCall();
    void SkipCancelFn();
    Routine SkipCancelDely();
    // Declared for the scene's controls; nothing in the game starts them.
    Routine SkipDely();
    Routine NoNetPanelDely();

  private:
    void StartSkipDely();
    void StartNoNetPanelDely();
    void SetPoliceCallManWalking(bool walking);
    // Ends a cancel's slow motion that a stop of the routines cut short.
    void EndCancelSlowMotion();

    bool cancelSlowMotion_ = false;  // SkipCancelDely has slowed time and not yet restored it
};

}  // namespace mobtown
