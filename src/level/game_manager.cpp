#include "level/game_manager.h"

#include <string>

#include "ads/admob_ad_manager.h"
#include "ads/call_ads.h"
#include "core/saved_keys.h"
#include "level/animations_handler.h"
#include "level/move_rb_objects.h"
#include "level/player.h"
#include "menu/vehicle_selection_n.h"
#include "platform/audio/audio.h"
#include "platform/device/prefs_store.h"
#include "platform/kits/character.h"
#include "platform/kits/traffic.h"
#include "platform/physics/physics.h"
#include "platform/ui/ui.h"

namespace mobtown {

namespace {

// The player car's component that runs the level's scripted end-of-drive events.
constexpr const char* kPlayerCarType = "PlayerCar";
// The traffic network for level index 4 differs from every other level's.
constexpr int kLevelWithOwnTraffic = 4;
constexpr float kTrafficDelay = 1.0f;
constexpr float kCameraRecenterDelay = 2.0f;
// The child of the minimap display that the level hides once traffic runs.
constexpr int kMinimapChildHiddenInPlay = 3;

}  // namespace

Ref<GameManager> GameManager::Manager;

MOBTOWN_TYPE(GameManager)

void GameManager::Describe(Describer<GameManager>& d) {
    d.Instance("Manager", &GameManager::Manager);
    d.Field("Ah", &GameManager::Ah);
    d.Field("ChaseCameraScript", &GameManager::ChaseCameraScript);
    d.Field("MiniMapAssign", &GameManager::MiniMapAssign);
    d.Field("MiniMapRoutes", &GameManager::MiniMapRoutes);
    d.Field("MiniMapRouteFolder", &GameManager::MiniMapRouteFolder);
    d.Field("MiniMapRender", &GameManager::MiniMapRender);
    d.Field("LevelCompleteCountsRequired", &GameManager::LevelCompleteCountsRequired);
    d.Field("Levels", &GameManager::Levels);
    d.Field("InsPanels", &GameManager::InsPanels);
    d.Field("Panels", &GameManager::Panels);
    d.Field("PlayerCars", &GameManager::PlayerCars);
    d.Field("LvlEndInstructionPanel", &GameManager::LvlEndInstructionPanel);
    d.Field("Arrows", &GameManager::Arrows);
    d.Field("LvlDummyEnemy", &GameManager::LvlDummyEnemy);
    d.Field("LvlOriginalEnemy", &GameManager::LvlOriginalEnemy);
    d.Field("StartFootSteps", &GameManager::StartFootSteps);
    d.Field("SelectedGraphicsImages", &GameManager::SelectedGraphicsImages);
    d.Field("ControlChangeImages", &GameManager::ControlChangeImages);
    d.Field("SettingPanels", &GameManager::SettingPanels);
    d.Field("SettingSelectedBtons", &GameManager::SettingSelectedBtons);
    d.Field("SpeedChangeImages", &GameManager::SpeedChangeImages);
    d.Field("PickUpGuns", &GameManager::PickUpGuns);
    d.Field("PlayerCarStartPos", &GameManager::PlayerCarStartPos);
    d.Field("ChaseCamera", &GameManager::ChaseCamera);
    d.Field("UI", &GameManager::UI);
    d.Field("Bgmusic", &GameManager::Bgmusic);
    d.Field("CharacterBGM", &GameManager::CharacterBGM);
    d.Field("CarEnterButton", &GameManager::CarEnterButton);
    d.Field("CarExitButton", &GameManager::CarExitButton);
    d.Field("MiniMapFolder", &GameManager::MiniMapFolder);
    d.Field("TpsPlayerKillsCount", &GameManager::TpsPlayerKillsCount);
    d.Field("Lvl2PoliceViewCamera", &GameManager::Lvl2PoliceViewCamera);
    d.Field("ToolPayTax", &GameManager::ToolPayTax);
    d.Field("EngineStartButton", &GameManager::EngineStartButton);
    d.Field("Lvl1PoliceSceneMusic", &GameManager::Lvl1PoliceSceneMusic);
    d.Field("Lvl1JailEscapeCameraAnimation", &GameManager::Lvl1JailEscapeCameraAnimation);
    d.Field("Lvl2EndAnimation", &GameManager::Lvl2EndAnimation);
    d.Field("PlayerCameraMainFolder", &GameManager::PlayerCameraMainFolder);
    d.Field("TrafficCarsFolder", &GameManager::TrafficCarsFolder);
    d.Field("TrafficSponner", &GameManager::TrafficSponner);
    d.Field("ItsManagerNormal", &GameManager::ItsManagerNormal);
    d.Field("ItsManagerLvl5", &GameManager::ItsManagerLvl5);
    d.Field("LvlComopleteImage", &GameManager::LvlComopleteImage);
    d.Field("LvlFailImage", &GameManager::LvlFailImage);
    d.Field("VictoryPanel", &GameManager::VictoryPanel);
    d.Field("DefeatPanel", &GameManager::DefeatPanel);
    d.Field("Loading", &GameManager::Loading);
    d.Field("MusicOfImage", &GameManager::MusicOfImage);
    d.Field("SoundOffImage", &GameManager::SoundOffImage);
    d.Field("MusicOfImageSetting", &GameManager::MusicOfImageSetting);
    d.Field("SoundOffImageSetting", &GameManager::SoundOffImageSetting);
    d.Field("NoNetPanel", &GameManager::NoNetPanel);
    d.Field("ArrowsEndLevel3", &GameManager::ArrowsEndLevel3);
    d.Field("KillsCountText", &GameManager::KillsCountText);
    d.Field("LevelFailImageText", &GameManager::LevelFailImageText);
    d.Field("LevelCompleteImageText", &GameManager::LevelCompleteImageText);
    d.Field("EnemySounds", &GameManager::EnemySounds);
    d.Field("Rewards", &GameManager::Rewards);
    d.Field("AdsImage", &GameManager::AdsImage);
    d.Field("ChaseCameraListener", &GameManager::ChaseCameraListener);
    d.Field("PlayerCameraListener", &GameManager::PlayerCameraListener);
    d.Field("SoundSlider", &GameManager::SoundSlider);
    d.Field("MusicSlider", &GameManager::MusicSlider);
    d.Field("SoundSliderSetting", &GameManager::SoundSliderSetting);
    d.Field("MusicSliderSetting", &GameManager::MusicSliderSetting);
    d.Field("Lvl", &GameManager::Lvl);
    d.Field("LevelCompleteCounter", &GameManager::LevelCompleteCounter);
    d.Field("Index", &GameManager::Index);
    d.Field("ControlCng", &GameManager::ControlCng);
    d.Field("CurrentPlayerCarCamera", &GameManager::CurrentPlayerCarCamera);
    d.Field("CurrentTpsPlayerCamera", &GameManager::CurrentTpsPlayerCamera);
    d.Field("AllCars", &GameManager::AllCars);
    d.Field("AllLevels", &GameManager::AllLevels);
    d.Field("PlayerCarScript", &GameManager::PlayerCarScript);
    d.Field("PlayerCarRb", &GameManager::PlayerCarRb);
    d.Field("CompCount", &GameManager::CompCount);
    d.Field("CompText", &GameManager::CompText);
    d.Field("FailText", &GameManager::FailText);

    DescribeSetUpOps(d);
    DescribeSettingsOps(d);
}

void GameManager::DescribeSetUpOps(Describer<GameManager>& d) {
    d.Op("PrefsGet", &GameManager::PrefsGet);
    d.Op("VarriableDeclare", &GameManager::VarriableDeclare);
    d.Op("StartThingsOnOff", &GameManager::StartThingsOnOff);
    d.Op("ActivateObjectAtIndex", &GameManager::ActivateObjectAtIndex);
    d.Op("TrafficOn", &GameManager::TrafficOn);
}

void GameManager::SetShown(GameObject* object, bool active) {
    if (object) object->SetActive(active);
}

void GameManager::SetAllShown(const List<ObjRef>& objects, bool active) {
    for (const ObjRef& object : objects) SetShown(object, active);
}

// The scene holds the controller disabled; its object is active from the scene load on.
void GameManager::Awake() {
    SwitchAdBadges();
}

void GameManager::OnEnable() {
    AdmobAdManager::instance.Call(&AdmobAdManager::HideAdmobBottomLeftBanner);
    if (setUpDone_) return;
    setUpDone_ = true;
    SetUpLevel();
}

void GameManager::SetUpLevel() {
    Manager = this;
    PrefsGet();
    VarriableDeclare();
    StartThingsOnOff();
}

// Badges of rewarded offers, and of the decline interstitial, go off with their ads.
void GameManager::SwitchAdBadges() {
    if (!CallAds::reward_Scene_2 || !CallAds::AllAds) {
        for (int badge : {0, 1, 3, 4, 5, 6}) SetShown(AdsImage[badge], false);
        SetShown(AdsImage[2], true);
    }
    if (!CallAds::AllAds || !CallAds::decline)
        for (int badge : {7, 8, 9}) SetShown(AdsImage[badge], false);
}

void GameManager::PrefsGet() {
    MusicAndSoundGet();
    ChangeControl(PrefsStore::GetInt(keys::Control, 0));
    ChangeGraphicsSettings(PrefsStore::GetInt(keys::Graphics, 0));
}

void GameManager::VarriableDeclare() {
    Ah.With([&](AnimationsHandler& director) { Lvl = director.Lvl; });
    // The reward vehicle is driven until the garage has handed it over.
    Index = PrefsStore::GetInt(keys::Complete_2_Reward, 0) == 1 ? 2 : VehicleSelectionN::_index;
    AllCars = PlayerCars[Index];
    AllLevels = Levels[Lvl];
    PlayerCarRb = ComponentOf<Rigidbody>(AllCars);
    const TypeInfo* playerCar = TypeRegistry::Find(kPlayerCarType);
    GameObject* car = AllCars.get();
    PlayerCarScript = car && playerCar && playerCar->IsA(Script::StaticType())
                          ? static_cast<Script*>(car->GetComponent(*playerCar))
                          : nullptr;
    CurrentPlayerCarCamera = MiniMapAssign.PlayerCarsCamera[Index];
    CurrentTpsPlayerCamera = MiniMapAssign.TpsCharacterCamera;
}

void GameManager::StartThingsOnOff() {
    SetShown(CharacterBGM, true);
    SetShown(AllLevels, true);
    SetShown(MiniMapFolder, true);
    SetShown(InsPanels[Lvl], true);
    Player* player = Player::Instance.get();
    if (player) player->CanDetectTriggers = true;

    // The route leads from the character to the car.
    if (RouteDrawer* route = MiniMapRouteFolder.get()) {
        route->gameObject()->SetActive(true);
        route->start = MiniMapRoutes.TpsPlayerTransform;
        route->destination = MiniMapRoutes.PlayerCarTarget[Index];
    }
    if (Text* kills = KillsCountText.get())
        kills->text = std::to_string(LevelCompleteCounter) + " / " +
                      std::to_string(LevelCompleteCountsRequired[Lvl]);

    ActivateObjectAtIndex(Index);
    GameObject* startPose = PlayerCarStartPos[Lvl].get();
    MoveRbObjects::MovePosAndRot(PlayerCarRb.get(), startPose);
    if (GameObject* car = PlayerCars[Index].get(); car && startPose)
        car->SetPositionAndRotation(startPose->position(), startPose->rotation());

    // The car stands still until the player starts the engine.
    if (CarController* controller = ComponentOf<CarController>(AllCars))
        controller->SetEnabled(false);
    PlayerCarRb.With([&](Rigidbody& body) { body.isKinematic = true; });

    GameObject* rig = PlayerCameraMainFolder.get();
    GameObject* cameraPose = player ? player->CameraPos.get() : nullptr;
    if (rig && cameraPose)
        rig->SetPositionAndRotation(cameraPose->position(), cameraPose->rotation());

    Invoke("TrafficOn", kTrafficDelay);
}

void GameManager::ActivateObjectAtIndex(int indexToActivate) {
    SetShown(PlayerCars[indexToActivate], true);
}

void GameManager::TrafficOn() {
    if (AnimationsHandler* director = Ah.get(); director && director->CanSpawnTraffic) {
        const ObjRef& network = Lvl == kLevelWithOwnTraffic ? ItsManagerLvl5 : ItsManagerNormal;
        SetShown(network, true);
        if (TrafficSpawner* spawner = ComponentOf<TrafficSpawner>(TrafficSponner))
            spawner->manager = ComponentOf<TrafficNetworkManager>(network);
        SetShown(TrafficSponner, true);
    }
    if (CameraController* camera = ComponentOf<CameraController>(PlayerCameraMainFolder))
        camera->autoRecenterDelay = kCameraRecenterDelay;
    if (MinimapDisplay* display = MiniMapRender.get())
        SetShown(display->gameObject()->GetChild(kMinimapChildHiddenInPlay), false);
}

}  // namespace mobtown
