// On foot and at the wheel: getting into the car, starting the engine, getting out for
// the fight, the swap of placeholder enemies for real ones, the kill counter that decides
// the level's goal, the health refill, enemy sounds, and the toll paid with coins or with
// a rewarded ad.
#include <string>

#include "ads/call_ads.h"
#include "ads/reward_grants.h"
#include "core/coins.h"
#include "core/game_state.h"
#include "level/animations_handler.h"
#include "level/game_manager.h"
#include "level/player_car.h"
#include "level/scene_switches.h"
#include "platform/audio/audio.h"
#include "platform/core/describe.h"
#include "platform/core/log.h"
#include "platform/device/random.h"
#include "platform/kits/health.h"
#include "platform/kits/minimap.h"
#include "platform/kits/traffic.h"
#include "platform/physics/physics.h"

namespace mobtown {

namespace {

constexpr float kDrivingDrag = 0.01f;
constexpr float kGoalCheckDelay = 1.0f;
constexpr float kEnemySwapDelay = 1.2f;
// Level index 0 has no on-foot music after the drive: the police scene's music plays on.
constexpr int kLevelWithoutFootMusic = 0;

void SetRoute(const Ref<RouteDrawer>& route, const ObjRef& start, const ObjRef& destination) {
    route.With([&](RouteDrawer& drawer) {
        drawer.start = start;
        drawer.destination = destination;
    });
}

void SetMinimapMarker(const ObjRef& object, bool enabled) {
    if (auto* marker = ComponentOf<MinimapMarker>(object)) marker->SetEnabled(enabled);
}

}  // namespace

void GameManager::DescribeDriveOps(Describer<GameManager>& d) {
    MOBTOWN_OP(d, CarEnterFn);
    MOBTOWN_OP(d, EngineBtnCor);
    MOBTOWN_OP(d, CarExitFn);
    MOBTOWN_OP(d, LvlEnemyDely);
    MOBTOWN_OP(d, CompleteCounterIncrease);
    MOBTOWN_OP(d, PlayerHealthIncrease);
    MOBTOWN_OP(d, AIPlayeRandomSound);
    MOBTOWN_OP(d, PayToolTax);
    MOBTOWN_OP(d, WatchAdToPayTax);
    MOBTOWN_OP(d, PayTaxAdFnCall);
}

void GameManager::CarEnterFn() {
    SetShown(ChaseCamera, true);
    SetShown(CarEnterButton, false);
    SetShown(CarExitButton, false);
    SetShown(EngineStartButton, true);

    AnimationsHandler* director = Ah.get();
    if (director) {
        SetEnabledOf(director->PlayerCamera, false);
        SetShown(director->PlayerMesh, false);
        SetEnabledOf(director->PlayerCanvas, false);
        SetEnabledOf(director->HitMaker, false);
        // The character rides along: nothing of it stays behind in the road.
        SetShown(director->PlayerCharacterMainObj, false);
    }
    SetShown(StartFootSteps[Lvl], false);
    PlayerCar* car = PlayerCarScript.get();
    if (car) SetShown(car->EnterRing, false);

    // The route now leads from the car to the level's destination.
    SetRoute(MiniMapRouteFolder, MiniMapRoutes.PlayerCarTarget[Index],
             MiniMapRoutes.LevelDestinationPoints[Lvl]);
    if (car) SetShown(car->PlayerCarDriver, true);
    MiniMapRender.With(
        [&](MinimapDisplay& display) { display.shownCamera = CurrentPlayerCarCamera; });

    if (auto* controller = ComponentOf<CarController>(AllCars)) controller->SetEnabled(true);
    PlayerCarRb.With([](Rigidbody& body) { body.isKinematic = false; });
    ChaseCameraScript.With([&](mobtown::ChaseCamera& camera) {
        camera.target = ComponentOf<CarController>(PlayerCars[Index]);
    });
    if (director) SetMinimapMarker(director->PlayerCharacterMainObj, false);

    SetEnabledOf(ChaseCameraListener, true);
    SetEnabledOf(PlayerCameraListener, false);
    SetShown(Bgmusic, true);
    SetShown(CharacterBGM, false);
    SetShown(CarEnterButton, false);
}

void GameManager::EngineBtnCor() {
    SetShown(UI, true);
    SetShown(EngineStartButton, false);
    PlayerCarScript.With([](PlayerCar& car) { car.IsEnteredInCar = true; });
    SetShown(Arrows[Lvl], true);
}

void GameManager::CarExitFn() {
    // Once out after the drive the player stays on foot: a second tap of an exit button
    // would put the character back beside the car.
    if (leftCar_) {
        engine().log().Info("GameManager: the player has already left the car");
        return;
    }
    leftCar_ = true;
    AnimationsHandler* director = Ah.get();
    PlayerCar* car = PlayerCarScript.get();

    SetShown(UI, false);
    SetShown(ChaseCamera, false);
    if (director) SetEnabledOf(director->PlayerCamera, true);
    SetShown(CarExitButton, false);
    if (director) {
        SetShown(director->PlayerCharacterMainObj, true);
        SetShown(director->PlayerMesh, true);
        SetEnabledOf(director->PlayerCanvas, true);
        SetEnabledOf(director->HitMaker, true);
    }
    SetShown(Bgmusic, false);
    if (Lvl != kLevelWithoutFootMusic) SetShown(CharacterBGM, true);
    SetShown(PickUpGuns[Lvl], true);
    if (car) car->IsEnteredInCar = false;

    // The route shrinks to the character's own point; the car cannot be entered again.
    SetRoute(MiniMapRouteFolder, MiniMapRoutes.TpsPlayerTransform,
             MiniMapRoutes.TpsPlayerTransform);
    if (car) {
        SetShown(car->PlayerCarDriver, false);
        SetShown(car->EnterRing, false);
    }
    MiniMapRender.With(
        [&](MinimapDisplay& display) { display.shownCamera = CurrentTpsPlayerCamera; });
    if (auto* controller = ComponentOf<CarController>(AllCars)) controller->SetEnabled(false);
    PlayerCarRb.With([](Rigidbody& body) { body.isKinematic = true; });

    if (director && director->CanSpawnTraffic) {
        if (auto* spawner = ComponentOf<TrafficSpawner>(TrafficSponner))
            TrafficCarsFolder = spawner->carsParent;
        SetShown(TrafficCarsFolder, false);
    }
    if (director) {
        SetMinimapMarker(director->PlayerCharacterMainObj, true);
        if (car) PlaceAt(director->PlayerCharacterMainObj, car->PlayerExitPos);
    }
    if (car) PlaceAt(PlayerCameraMainFolder, car->CharacterCameraPos);
    SetEnabledOf(ChaseCameraListener, false);
    SetEnabledOf(PlayerCameraListener, true);
    Invoke("LvlEnemyDely", kEnemySwapDelay);
}

void GameManager::LvlEnemyDely() {
    SetShown(LvlDummyEnemy[Lvl], false);
    SetShown(LvlOriginalEnemy[Lvl], true);
}

void GameManager::CompleteCounterIncrease() {
    ++LevelCompleteCounter;
    ShowKills();
    Invoke("CompleteFn", kGoalCheckDelay);
}

void GameManager::PlayerHealthIncrease() {
    AnimationsHandler* director = Ah.get();
    Health* health = director ? ComponentOf<Health>(director->PlayerCharacterMainObj) : nullptr;
    if (!health) {
        engine().log().Error("GameManager: the character has no health to refill");
        return;
    }
    health->currentHealth = health->maxHealth;
}

void GameManager::AIPlayeRandomSound() {
    if (EnemySounds.Count() == 0) {
        engine().log().Error("GameManager: EnemySounds is empty, no enemy sound to play");
        return;
    }
    EnemySounds[engine().random().Range(0, EnemySounds.Count())].Call(&AudioSource::Play);
}

// ---- the toll ----

void GameManager::PayToolTax() {
    SetShown(UI, true);
    SetShown(ToolPayTax, false);
    PlayerCarRb.With([](Rigidbody& body) { body.drag = kDrivingDrag; });
    // Short of coins the toll is waived.
    SpendCoins(engine(), kTollPrice, "toll");
}

// The ad pays the toll only once it has been watched; with ads off it pays nothing.
void GameManager::WatchAdToPayTax() {
    CallAds::RequestRewarded(engine(), reward_kind::PayTax, CallAds::RewardedPlacement::Level);
}

void GameManager::PayTaxAdFnCall() {
    SetShown(UI, true);
    SetShown(ToolPayTax, false);
    PlayerCarRb.With([](Rigidbody& body) { body.drag = kDrivingDrag; });
}

}  // namespace mobtown
