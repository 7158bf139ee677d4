#pragma once
// The level controller of "Gangster Mode": it holds every object, list and collaborator
// the level flow touches and sets the level up once the intro has ended. Its operations
// are split by concern over several files, each describing its own operations:
// game_manager.cpp (scene load, enable, set-up, traffic), game_manager_settings.cpp
// (pause, settings, speed profiles), game_manager_drive.cpp (on foot and at the wheel,
// kills, toll), game_manager_outcome.cpp (complete, fail, rewards, leaving the level) and
// game_manager_end_scenes.cpp (the completion cutscenes of the first two levels).
#include "level/minimap_records.h"
#include "platform/core/list.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/kits/minimap.h"
#include "platform/kits/vehicle.h"

namespace mobtown {

class AnimationsHandler;
class AudioListener;
class AudioSource;
class PlayerCar;
class Rigidbody;
class Slider;
class Text;

class GameManager : public Script {
    MOBTOWN_COMPONENT(GameManager, Script)
  public:
    // The live controller of the gameplay scene (`Live<GameManager>`, described as
    // `Manager`); reward grants reach it there.

    // ---- collaborators and kit components ----
    // The intro director of the same scene: supplies Lvl, CanSpawnTraffic and the
    // character parts.
    Ref<AnimationsHandler> Ah;
    Ref<mobtown::ChaseCamera> ChaseCameraScript;  // the member ChaseCamera is the camera object
    MiniMapCameraComponents MiniMapAssign;
    MiniMapRoutesAssign MiniMapRoutes;
    Ref<RouteDrawer> MiniMapRouteFolder;
    Ref<MinimapDisplay> MiniMapRender;

    // ---- per-level (by Lvl), per-vehicle (by Index) and tab lists ----
    List<int> LevelCompleteCountsRequired;
    List<ObjRef> Levels;
    List<ObjRef> InsPanels;
    List<ObjRef> Panels;  // [0] fail menu, [1] pause, [2] level complete, [3] settings
    List<ObjRef> PlayerCars;
    List<ObjRef> LvlEndInstructionPanel;
    List<ObjRef> Arrows;
    List<ObjRef> LvlDummyEnemy;
    List<ObjRef> LvlOriginalEnemy;
    List<ObjRef> StartFootSteps;
    List<ObjRef> SelectedGraphicsImages;
    List<ObjRef> ControlChangeImages;
    List<ObjRef> SettingPanels;
    List<ObjRef> SettingSelectedBtons;
    List<ObjRef> SpeedChangeImages;
    List<ObjRef> PickUpGuns;
    List<ObjRef> PlayerCarStartPos;  // poses

    // ---- single scene objects ----
    ObjRef ChaseCamera;
    ObjRef UI;
    ObjRef Bgmusic;
    ObjRef CharacterBGM;
    ObjRef CarEnterButton;
    ObjRef CarExitButton;
    ObjRef MiniMapFolder;
    ObjRef TpsPlayerKillsCount;
    ObjRef Lvl2PoliceViewCamera;
    ObjRef ToolPayTax;
    ObjRef EngineStartButton;
    ObjRef Lvl1PoliceSceneMusic;
    ObjRef Lvl1JailEscapeCameraAnimation;
    ObjRef Lvl2EndAnimation;
    ObjRef PlayerCameraMainFolder;
    ObjRef TrafficCarsFolder;
    ObjRef TrafficSponner;
    ObjRef CrowdSponner;
    ObjRef ItsManagerNormal;
    ObjRef ItsManagerLvl5;
    ObjRef LvlComopleteImage;
    ObjRef LvlFailImage;
    ObjRef VictoryPanel;
    ObjRef DefeatPanel;
    ObjRef Loading;
    ObjRef MusicOfImage;
    ObjRef SoundOffImage;
    ObjRef MusicOfImageSetting;
    ObjRef SoundOffImageSetting;
    ObjRef NoNetPanel;
    ObjRef ArrowsEndLevel3;

    // ---- labels, sounds, offers, badges, listeners and sliders ----
    Ref<Text> KillsCountText;
    Ref<Text> LevelFailImageText;
    Ref<Text> LevelCompleteImageText;
    List<Ref<AudioSource>> EnemySounds;
    List<ObjRef> Rewards;
    List<ObjRef> AdsImage;
    Ref<AudioListener> ChaseCameraListener;
    Ref<AudioListener> PlayerCameraListener;
    Ref<Slider> SoundSlider;
    Ref<Slider> MusicSlider;
    Ref<Slider> SoundSliderSetting;
    Ref<Slider> MusicSliderSetting;

    // ---- resolved at set-up and at run time ----
    int Lvl = 0;
    int LevelCompleteCounter = 0;
    int Index = 0;
    int ControlCng = 0;
    Ref<MinimapCamera> CurrentPlayerCarCamera;
    Ref<MinimapCamera> CurrentTpsPlayerCamera;
    ObjRef AllCars;
    ObjRef AllLevels;
    Ref<PlayerCar> PlayerCarScript;  // the PlayerCar component of AllCars
    Ref<Rigidbody> PlayerCarRb;
    int CompCount = 0;
    int CompText = 0;
    int FailText = 0;

    // ---- lifecycle ----
    void Awake() override;     // the scene load: ad badges
    void OnEnable() override;  // every enable; the first one also sets the level up

    // ---- set-up (game_manager.cpp) ----
    void PrefsGet();
    void VarriableDeclare();
    void StartThingsOnOff();
    void ActivateObjectAtIndex(int indexToActivate);
    void TrafficOn();

    // ---- pause, settings and speed (game_manager_settings.cpp) ----
    void PauseFn();
    void SettingFn();
    void ResumeFn();
    void ChangeSettingBtons(int index);
    void MusicAndSoundGet();
    void ChangeMusic(float MusicValue);
    void ChangeSound(float SoundValue);
    void ChangeMusicSetting(float MusicValue);
    void ChangeSoundSetting(float SoundValue);
    void ChangeControl(int index);
    void ChangeControlForGp();
    void ChangeGraphicsSettings(int Index);
    void InsPnlOk();
    void Rewad_2x();
    void Rewad_3x();
    void ChangeSpeedFns(int index);
    void SpeedChangeBtons(int Index, const List<ObjRef>& BtonImage, CarController* Player);

    // ---- on foot and at the wheel (game_manager_drive.cpp) ----
    void CarEnterFn();
    void EngineBtnCor();
    void CarExitFn();
    void LvlEnemyDely();
    void CompleteCounterIncrease();
    void PlayerHealthIncrease();
    void AIPlayeRandomSound();
    // Coins PayToolTax takes; short of them the toll is waived.
    static constexpr int kTollPrice = 1000;
    void PayToolTax();
    void WatchAdToPayTax();
    void PayTaxAdFnCall();

    // ---- outcome, rewards and leaving the level (game_manager_outcome.cpp) ----
    void CompleteFn();
    Routine CompleteDely();
    void FailFn();
    Routine FailDely();
    void After_1_Reward();
    void After_2_Reward();
    void After_3_Reward();
    void Complete_1_Reward();
    void Complete_2_Reward();
    void Complete_3_Reward();
    void decline();
    void SkipLevel();
    void SkipLevelCallFn();
    void NextFn();
    Routine NextCor();
    void RestartFn();
    Routine RestartCor();
    void HomeFn();
    Routine HomeDely();
    Routine NoNetPanelDely();

    // ---- completion cutscenes of level indices 0 and 1 (game_manager_end_scenes.cpp) ----
    Routine JailEscapeAni();
    Routine Lvl2EndAnimationDely();

  private:
    // Each concern file describes its own operations.
    static void DescribeSetUpOps(Describer<GameManager>& d);
    static void DescribeSettingsOps(Describer<GameManager>& d);
    static void DescribeDriveOps(Describer<GameManager>& d);
    static void DescribeOutcomeOps(Describer<GameManager>& d);
    static void DescribeEndSceneOps(Describer<GameManager>& d);

    void SetUpLevel();
    void SwitchAdBadges();

    // Volumes: apply, mirror into the twin slider of the other pair, save.
    void ApplyMusic(float value, Slider* twin);
    void ApplySound(float value, Slider* twin);
    void Subscribe(Slider* slider, const char* operation);
    void SetCarDrag(float drag);
    // Asks for the rewarded ad of a speed profile; free at once while those ads are off.
    void RequestSpeed(int rewardKind, int profile);

    // The kill counter over the level's required count, on the fight HUD.
    void ShowKills();
    // Asks for the rewarded ad of an end-of-level offer or the level skip; granted at once
    // while those ads are off.
    void RequestReward(int rewardKind, void (GameManager::*grant)());
    // Closes reward offer `offer` (0..2) for the level-complete menu.
    void CloseOffer(int offer);
    // Starts the routine that leaves the level, unless one is already under way.
    bool BeginLeaving();
    // The completion cutscene shared by level indices 0 and 1.
    Routine EndAnimation(ObjRef animation, float seconds, bool policeMusic);

    // Starters of the routines that the scene and the runner call by name.
    void StartCompleteDely();
    void StartFailDely();
    void StartNextCor();
    void StartRestartCor();
    void StartHomeDely();
    void StartNoNetPanelDely();
    void StartJailEscapeAni();
    void StartLvl2EndAnimationDely();

    bool setUpDone_ = false;
    bool leftCar_ = false;  // the player has got out of the car after the drive
    bool leaving_ = false;  // a scene change has been asked for
};

}  // namespace mobtown
