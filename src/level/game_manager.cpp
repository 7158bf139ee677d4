/*
 * Sets a level up once the intro director enables this controller. Awake switches the ad badges
 * before that; the first OnEnable then applies the saved settings, works out the level and vehicle
 * indices, and uses them to show the level, place the car and draw the minimap route. Crowd and
 * traffic follow a second later through TrafficOn. Lvl and Index are the shared state: they pick
 * entries from many parallel lists, so they must be set before anything that reads them.
 */
#include "level/game_manager.h"

#include <algorithm>
#include <string>

#include "ads/admob_ad_manager.h"
#include "ads/call_ads.h"
#include "core/game_state.h"
#include "core/saved_keys.h"
#include "level/animations_handler.h"
#include "level/move_rb_objects.h"
#include "level/player.h"
#include "level/player_car.h"
#include "level/scene_switches.h"
#include "platform/audio/audio.h"
#include "platform/core/describe.h"
#include "platform/core/live.h"
#include "platform/core/switches.h"
#include "platform/device/prefs_store.h"
#include "platform/kits/character.h"
#include "platform/kits/crowd.h"
#include "platform/kits/traffic.h"
#include "platform/physics/physics.h"
#include "platform/ui/ui.h"

namespace mobtown {

namespace {

// The traffic network for level index 4 differs from every other level's.
constexpr int kLevelWithOwnTraffic = 4;
// Walkers on the pavements by the device's memory tier: none on the smallest.
constexpr int kCrowdByTier[] = {0, 60, 160};
// Scaled or not, this delay lies between the end of the set-up and TrafficOn, which is started by
// Invoke.
constexpr float kTrafficDelay = 1.0f;
constexpr float kCameraRecenterDelay = 2.0f;
// The child of the minimap display that the level hides once traffic runs.
constexpr int kMinimapChildHiddenInPlay = 3;

}  // namespace

MOBTOWN_TYPE(GameManager)

void GameManager::Describe(Describer<GameManager>& d) {
    MOBTOWN_INSTANCE(d, Manager);
    MOBTOWN_FIELD(d, Ah);
    MOBTOWN_FIELD(d, ChaseCameraScript);
    MOBTOWN_FIELD(d, MiniMapAssign);
    MOBTOWN_FIELD(d, MiniMapRoutes);
    MOBTOWN_FIELD(d, MiniMapRouteFolder);
    MOBTOWN_FIELD(d, MiniMapRender);
    MOBTOWN_FIELD(d, LevelCompleteCountsRequired);
    MOBTOWN_FIELD(d, Levels);
    MOBTOWN_FIELD(d, InsPanels);
    MOBTOWN_FIELD(d, Panels);
    MOBTOWN_FIELD(d, PlayerCars);
    MOBTOWN_FIELD(d, LvlEndInstructionPanel);
    MOBTOWN_FIELD(d, Arrows);
    MOBTOWN_FIELD(d, LvlDummyEnemy);
    MOBTOWN_FIELD(d, LvlOriginalEnemy);
    MOBTOWN_FIELD(d, StartFootSteps);
    MOBTOWN_FIELD(d, SelectedGraphicsImages);
    MOBTOWN_FIELD(d, ControlChangeImages);
    MOBTOWN_FIELD(d, SettingPanels);
    MOBTOWN_FIELD(d, SettingSelectedBtons);
    MOBTOWN_FIELD(d, SpeedChangeImages);
    MOBTOWN_FIELD(d, PickUpGuns);
    MOBTOWN_FIELD(d, PlayerCarStartPos);
    MOBTOWN_FIELD(d, ChaseCamera);
    MOBTOWN_FIELD(d, UI);
    MOBTOWN_FIELD(d, Bgmusic);
    MOBTOWN_FIELD(d, CharacterBGM);
    MOBTOWN_FIELD(d, CarEnterButton);
    MOBTOWN_FIELD(d, CarExitButton);
    MOBTOWN_FIELD(d, MiniMapFolder);
    MOBTOWN_FIELD(d, TpsPlayerKillsCount);
    MOBTOWN_FIELD(d, Lvl2PoliceViewCamera);
    MOBTOWN_FIELD(d, ToolPayTax);
    MOBTOWN_FIELD(d, EngineStartButton);
    MOBTOWN_FIELD(d, Lvl1PoliceSceneMusic);
    MOBTOWN_FIELD(d, Lvl1JailEscapeCameraAnimation);
    MOBTOWN_FIELD(d, Lvl2EndAnimation);
    MOBTOWN_FIELD(d, PlayerCameraMainFolder);
    MOBTOWN_FIELD(d, TrafficCarsFolder);
    MOBTOWN_FIELD(d, TrafficSponner);
    MOBTOWN_FIELD(d, CrowdSponner);
    MOBTOWN_FIELD(d, ItsManagerNormal);
    MOBTOWN_FIELD(d, ItsManagerLvl5);
    MOBTOWN_FIELD(d, LvlComopleteImage);
    MOBTOWN_FIELD(d, LvlFailImage);
    MOBTOWN_FIELD(d, VictoryPanel);
    MOBTOWN_FIELD(d, DefeatPanel);
    MOBTOWN_FIELD(d, Loading);
    MOBTOWN_FIELD(d, MusicOfImage);
    MOBTOWN_FIELD(d, SoundOffImage);
    MOBTOWN_FIELD(d, MusicOfImageSetting);
    MOBTOWN_FIELD(d, SoundOffImageSetting);
    MOBTOWN_FIELD(d, NoNetPanel);
    MOBTOWN_FIELD(d, ArrowsEndLevel3);
    MOBTOWN_FIELD(d, KillsCountText);
    MOBTOWN_FIELD(d, LevelFailImageText);
    MOBTOWN_FIELD(d, LevelCompleteImageText);
    MOBTOWN_FIELD(d, EnemySounds);
    MOBTOWN_FIELD(d, Rewards);
    MOBTOWN_FIELD(d, AdsImage);
    MOBTOWN_FIELD(d, ChaseCameraListener);
    MOBTOWN_FIELD(d, PlayerCameraListener);
    MOBTOWN_FIELD(d, SoundSlider);
    MOBTOWN_FIELD(d, MusicSlider);
    MOBTOWN_FIELD(d, SoundSliderSetting);
    MOBTOWN_FIELD(d, MusicSliderSetting);
    MOBTOWN_FIELD(d, Lvl);
    MOBTOWN_FIELD(d, LevelCompleteCounter);
    MOBTOWN_FIELD(d, Index);
    MOBTOWN_FIELD(d, ControlCng);
    MOBTOWN_FIELD(d, CurrentPlayerCarCamera);
    MOBTOWN_FIELD(d, CurrentTpsPlayerCamera);
    MOBTOWN_FIELD(d, AllCars);
    MOBTOWN_FIELD(d, AllLevels);
    MOBTOWN_FIELD(d, PlayerCarScript);
    MOBTOWN_FIELD(d, PlayerCarRb);
    MOBTOWN_FIELD(d, CompCount);
    MOBTOWN_FIELD(d, CompText);
    MOBTOWN_FIELD(d, FailText);

    DescribeSetUpOps(d);
    DescribeSettingsOps(d);
    DescribeDriveOps(d);
    DescribeOutcomeOps(d);
    DescribeEndSceneOps(d);
}

void GameManager::DescribeSetUpOps(Describer<GameManager>& d) {
    MOBTOWN_OP(d, PrefsGet);
    MOBTOWN_OP(d, VarriableDeclare);
    MOBTOWN_OP(d, StartThingsOnOff);
    MOBTOWN_OP(d, ActivateObjectAtIndex);
    MOBTOWN_OP(d, TrafficOn);
}

// The scene holds the controller disabled; its object is active from the scene load on.
void GameManager::Awake() {
    SwitchAdBadges();
}

void GameManager::OnEnable() {
    // Runs on each enable, unlike the set-up below, so the banner is hidden again whenever the
    // controller is switched back on.
    Live<AdmobAdManager>(engine()).Call(&AdmobAdManager::HideAdmobBottomLeftBanner);
    if (setUpDone_) return;
    // Set before the work, so that an enable in the middle of the set-up cannot start it again.
    setUpDone_ = true;
    SetUpLevel();
}

void GameManager::SetUpLevel() {
    // Published before the rest, so code that runs during the set-up can already reach this
    // controller.
    Live<GameManager>(engine()) = this;
    PrefsGet();
    // Has to precede StartThingsOnOff, which uses Lvl, Index, AllCars, AllLevels and PlayerCarRb
    // filled in here.
    VarriableDeclare();
    StartThingsOnOff();
}

// Badges of rewarded offers, and of the decline interstitial, go off with their ads.
void GameManager::SwitchAdBadges() {
    const GameState& game = GameOf(engine());
    // With AllAds on, reward_Scene_2 off and decline on, badges 0, 1 and 3 to 6 go off, 2 goes on,
    // and 7 to 9 stay as the scene has them. The switches start false, so before a successful
    // fetch all but badge 2 are off. The list must hold ten entries.
    if (!game.reward_Scene_2 || !game.AllAds) {
        for (int badge : {0, 1, 3, 4, 5, 6}) SetShown(AdsImage[badge], false);
        SetShown(AdsImage[2], true);
    }
    if (!game.AllAds || !game.decline)
        for (int badge : {7, 8, 9}) SetShown(AdsImage[badge], false);
}

void GameManager::PrefsGet() {
    MusicAndSoundGet();
    // A missing key reads as 0, so a first run gets the first control scheme and, below, the first
    // graphics level.
    ChangeControl(engine().prefs().GetInt(keys::Control, 0));
    ChangeGraphicsSettings(engine().prefs().GetInt(keys::Graphics, 0));
}

void GameManager::VarriableDeclare() {
    // Taken from the director, not from the run's LevelNo, so that its testing level applies here
    // too.
    Ah.With([&](AnimationsHandler& director) { Lvl = director.Lvl; });
    // The reward vehicle is driven until the garage has handed it over.
    Index = engine().prefs().GetInt(keys::Complete_2_Reward, 0) == 1 ? 2 : GameOf(engine())._index;
    // Index picks the car here, its minimap camera below and its route target in StartThingsOnOff,
    // so those lists must keep the same order. A saved Complete_2_Reward of 1 makes it 2 whatever
    // the menu chose.
    AllCars = PlayerCars[Index];
    AllLevels = Levels[Lvl];
    // Looked up on the chosen car, so both references change with it and must be fetched again if
    // AllCars does.
    PlayerCarRb = ComponentOf<Rigidbody>(AllCars);
    PlayerCarScript = ComponentOf<PlayerCar>(AllCars);
    CurrentPlayerCarCamera = MiniMapAssign.PlayerCarsCamera[Index];
    CurrentTpsPlayerCamera = MiniMapAssign.TpsCharacterCamera;
}

void GameManager::StartThingsOnOff() {
    SetShown(CharacterBGM, true);
    SetShown(AllLevels, true);
    SetShown(MiniMapFolder, true);
    SetShown(InsPanels[Lvl], true);
    // May be null; both uses in this method allow for that, the second by passing a null pose to
    // PlaceAt.
    Player* player = Live<Player>(engine()).get();
    if (player) player->CanDetectTriggers = true;

    // The route leads from the character to the car.
    MiniMapRouteFolder.With([this](RouteDrawer& route) {
        route.gameObject()->SetActive(true);
        route.start = MiniMapRoutes.TpsPlayerTransform;
        route.destination = MiniMapRoutes.PlayerCarTarget[Index];
    });
    // Needs Lvl, since the target beside the count is the level's own.
    ShowKills();

    ActivateObjectAtIndex(Index);
    GameObject* startPose = PlayerCarStartPos[Lvl].get();
    // The same pose goes to the rigidbody and to the car's object, so physics and scene agree on
    // where the car starts. Lvl picks the pose while Index picks the car.
    MoveRbObjects::MovePosAndRot(PlayerCarRb.get(), startPose);
    PlaceAt(PlayerCars[Index].get(), startPose);

    // The car stands still until the player starts the engine.
    if (CarController* controller = ComponentOf<CarController>(AllCars))
        controller->SetEnabled(false);
    // Kinematic, the body ignores forces and gravity, so the parked car neither rolls nor gets
    // pushed away.
    PlayerCarRb.With([&](Rigidbody& body) { body.isKinematic = true; });

    PlaceAt(PlayerCameraMainFolder.get(), player ? player->CameraPos.get() : nullptr);

    // TrafficOn is named by a string, so renaming the method means changing this text too.
    Invoke("TrafficOn", kTrafficDelay);
}

void GameManager::ShowKills() {
    KillsCountText.With([this](Text& kills) {
        // With 2 counted and 5 required the text reads "2 / 5".
        kills.text = std::to_string(LevelCompleteCounter) + " / " +
                     std::to_string(LevelCompleteCountsRequired[Lvl]);
    });
}

void GameManager::ActivateObjectAtIndex(int indexToActivate) {
    SetShown(PlayerCars[indexToActivate], true);
}

// Four independent steps: the crowd, the traffic, the camera's recentring and the minimap. A
// missing crowd or traffic part skips only its own step.
void GameManager::TrafficOn() {
    if (CrowdSpawner* crowd = ComponentOf<CrowdSpawner>(CrowdSponner)) {
        // Clamping keeps the index inside the three-entry table: tier 1 gives 60 walkers, and a
        // stray 3 would count as 2 and give 160. Tier 0 gives none, and the next line then hides
        // the spawner altogether.
        crowd->maxPeople = kCrowdByTier[std::clamp(GameOf(engine()).MemorySize, 0, 2)];
        SetShown(CrowdSponner, crowd->maxPeople > 0);
    }
    // The director turns this flag on at memory tier 2; on lower tiers the scene's own value
    // decides.
    if (AnimationsHandler* director = Ah.get(); director && director->CanSpawnTraffic) {
        const ObjRef& network = Lvl == kLevelWithOwnTraffic ? ItsManagerLvl5 : ItsManagerNormal;
        SetShown(network, true);
        // The network is assigned before the spawner is shown, so the spawner already has the
        // right roads when it becomes active.
        if (TrafficSpawner* spawner = ComponentOf<TrafficSpawner>(TrafficSponner))
            spawner->manager = ComponentOf<TrafficNetworkManager>(network);
        SetShown(TrafficSponner, true);
    }
    if (CameraController* camera = ComponentOf<CameraController>(PlayerCameraMainFolder))
        camera->autoRecenterDelay = kCameraRecenterDelay;
    MiniMapRender.With([](MinimapDisplay& display) {
        SetShown(display.gameObject()->GetChild(kMinimapChildHiddenInPlay), false);
    });
}

}  // namespace mobtown
