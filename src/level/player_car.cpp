/*
 * Handles the car's contacts with end-of-drive and toll volumes and runs the timed sequences that
 * follow. OnTriggerEnter sorts the contact by tag; either handler brakes the car and switches the
 * volume off, and the end point also starts EndPosDely. That routine branches on the level index,
 * and index 4 passes on to Lvl5CutSceneCor for its second half. Both routines work on objects
 * owned by the level controller and the intro director, so they fetch the two again through
 * Collaborators after every wait.
 */
#include "level/player_car.h"

#include <string>

#include "level/animations_handler.h"
#include "level/game_manager.h"
#include "level/move_rb_objects.h"
#include "level/player.h"
#include "level/scene_switches.h"
#include "platform/audio/audio.h"
#include "platform/core/describe.h"
#include "platform/core/live.h"
#include "platform/core/log.h"
#include "platform/kits/minimap.h"
#include "platform/kits/timeline.h"
#include "platform/kits/traffic.h"
#include "platform/kits/vehicle.h"
#include "platform/physics/physics.h"

namespace mobtown {

namespace {

constexpr const char* kEndPosTag = "TpsEndPos";
constexpr const char* kToolTaxTag = "ToolTax";
// The car is held where it stopped by a high drag and its stopped engine.
constexpr float kBrakingDrag = 10.0f;
constexpr float kCutsceneDrag = 3.0f;
// Level index 2 replays its intro cutscene from this point.
constexpr float kReplayFrom = 31.25f;
constexpr float kLvl5CutsceneSeconds = 7.0f;

// Indices are 0-based. The last one is also the highest index EndPosDely accepts, so a level added
// after it needs that range check changed too.
enum LevelIndex { kPoliceLevel = 0, kReplayLevel = 2, kMidCutsceneLevel = 4 };

}  // namespace

MOBTOWN_TYPE(PlayerCar)

void PlayerCar::Describe(Describer<PlayerCar>& d) {
    MOBTOWN_INSTANCE(d, instance);
    MOBTOWN_FIELD(d, Ah);
    MOBTOWN_FIELD(d, Gm);
    MOBTOWN_FIELD(d, EnterRing);
    MOBTOWN_FIELD(d, PlayerCarDriver);
    MOBTOWN_FIELD(d, PlayerExitPos);
    MOBTOWN_FIELD(d, CharacterCameraPos);
    MOBTOWN_FIELD(d, IsEnteredInCar);
    // The names are bound to the starters, so a call by name goes through StartRoutine just as a
    // call from this class does.
    d.Op("EndPosDely", &PlayerCar::StartEndPosDely);
    d.Op("Lvl5CutSceneCor", &PlayerCar::StartLvl5CutSceneCor);
}

void PlayerCar::Start() {
    Live<PlayerCar>(engine()) = this;
    IsEnteredInCar = false;
    SetShown(EnterRing, true);
}

void PlayerCar::OnTriggerEnter(Collider& other) {
    GameObject* volume = other.gameObject();
    // A volume already used up in this step's contacts is passed over.
    if (!volume || !volume->activeInHierarchy()) return;
    if (other.CompareTag(kEndPosTag)) ReachEndPos(*volume);
    // ReachEndPos switches its volume off, so the state is read again here and one contact cannot
    // be handled twice.
    if (volume->activeInHierarchy() && other.CompareTag(kToolTaxTag)) ReachToolTax(*volume);
}

// The new value replaces the old one, as when level index 4 goes from 10 to 3. A car without a
// body on its own object is left as it is.
void PlayerCar::SetDrag(float drag) {
    if (Rigidbody* body = gameObject()->GetComponent<Rigidbody>()) body->drag = drag;
}

// The end of the level's drive: the car brakes and the end point is used once.
void PlayerCar::ReachEndPos(GameObject& volume) {
    SetDrag(kBrakingDrag);
    Gm.With([](GameManager& gm) { SetShown(gm.Arrows[gm.Lvl], false); });
    volume.SetActive(false);
    // The routine is started on the car, not on the volume, so switching the volume off above does
    // not cut it short.
    StartEndPosDely();
}

// A toll booth stops the car once; paying is up to the player.
void PlayerCar::ReachToolTax(GameObject& volume) {
    SetDrag(kBrakingDrag);
    volume.SetActive(false);
    Gm.With([](GameManager& gm) {
        SetShown(gm.ToolPayTax, true);
        SetShown(gm.UI, false);
    });
}

void PlayerCar::StartEndPosDely() {
    StartRoutine("EndPosDely", EndPosDely());
}

void PlayerCar::StartLvl5CutSceneCor() {
    StartRoutine("Lvl5CutSceneCor", Lvl5CutSceneCor());
}

// The sequences switch the level controller's and the director's objects; either may be
// gone by the time a wait ends, and the sequence then stops there.
bool PlayerCar::Collaborators(GameManager*& gm, AnimationsHandler*& ah) {
    // Both pointers are refilled from the references on every call. After a false return either
    // may be null, so callers must leave at once; a raw pointer kept across a wait could refer to
    // an object destroyed meanwhile.
    gm = Gm.get();
    ah = Ah.get();
    if (gm && ah) return true;
    engine().log().Error(gameObject()->Path() +
                         ":PlayerCar: no level controller or intro director");
    return false;
}

// The physics body and the `AllCars` object go to the same pose. When the level has no second
// pose, both moves do nothing and the car stays where it braked.
void PlayerCar::Park(GameManager& gm, AnimationsHandler& ah) {
    GameObject* pose = ah.TpsPlayerSecondPoses[ah.Lvl].get();
    MoveRbObjects::MovePosAndRot(gm.PlayerCarRb.get(), pose);
    PlaceAt(gm.AllCars.get(), pose);
}

void PlayerCar::ShowFightHud(GameManager& gm, AnimationsHandler& ah) {
    SetShown(gm.TpsPlayerKillsCount, true);
    SetShown(gm.LvlEndInstructionPanel[ah.Lvl], true);
}

Routine PlayerCar::EndPosDely() {
    GameManager* gm = nullptr;
    AnimationsHandler* ah = nullptr;
    if (!Collaborators(gm, ah)) co_return;
    // The car is reached through the controller's own reference rather than `this`, and one
    // without a CarController is passed over.
    gm->PlayerCarScript.With([](PlayerCar& car) {
        if (auto* controller = car.gameObject()->GetComponent<CarController>())
            controller->StopEngine();
    });
    // The branch follows the director's index, read once before the first wait, so a later change
    // cannot switch branches midway. The lists below are still indexed with the current `ah->Lvl`
    // or `gm->Lvl`. An index outside 0 to 4, such as 5, ends here with the engine stopped but the
    // UI still shown and `IsEnteredInCar` unchanged.
    const int level = ah->Lvl;
    if (level < 0 || level > kMidCutsceneLevel) co_return;

    SetShown(gm->UI, false);
    IsEnteredInCar = false;
    // Level index 2 takes 14.5 seconds in all: 1 under the black panel, 13 for the replay and 0.5
    // between placing the character and bringing in the minimap, guns and enemies.
    if (level == kReplayLevel) {
        SetShown(gm->Bgmusic, false);
        SetShown(ah->BlackPanel, true);
        SetShown(ah->Lvl3CutSceneisland, false);
        SetShown(gm->MiniMapFolder, false);
        co_await Wait(1.0f);
        if (!Collaborators(gm, ah)) co_return;
        SetShown(ah->BlackPanel, false);
        SetShown(gm->ChaseCamera, false);
        // The start time is set before the level's object is shown, so a timeline that plays on
        // being shown begins there. At normal speed the 13 second wait covers 31.25 to 44.25 on
        // it.
        ah->Level1Timeline.With([](Timeline& timeline) { timeline.initialTime = kReplayFrom; });
        SetShown(ah->Levels[kReplayLevel], true);
        co_await Wait(13.0f);
        if (!Collaborators(gm, ah)) co_return;
        // The character takes over on foot where the fight is.
        SetShown(gm->CharacterBGM, true);
        SetShown(ah->Levels[kReplayLevel], false);
        SetShown(ah->BlackPanel, false);
        SetEnabledOf(ah->PlayerCamera, true);
        SetShown(ah->PlayerCharacterMainObj, true);
        SetShown(ah->PlayerMesh, true);
        SetEnabledOf(ah->PlayerCanvas, true);
        SetEnabledOf(gm->PlayerCameraListener, true);
        ShowFightHud(*gm, *ah);
        PlaceAt(ah->PlayerCharacterMainObj, ah->TpsPlayerSecondPoses[ah->Lvl]);
        // The character is placed first, so a camera pose attached to it has already moved when
        // the rig is put there. Without a registered Player the rig keeps its place.
        Live<Player>(engine()).With(
            [&](Player& player) { PlaceAt(gm->PlayerCameraMainFolder, player.CameraPos); });
        co_await Wait(0.5f);
        if (!Collaborators(gm, ah)) co_return;
        SetShown(gm->MiniMapFolder, true);
        SetShown(gm->ArrowsEndLevel3, true);
        SetShown(gm->LvlDummyEnemy[kReplayLevel], false);
        // The map changes to the camera above the character, because the car is about to be hidden
        // and would no longer lead the view.
        gm->MiniMapRender.With([&](MinimapDisplay& display) {
            display.shownCamera = gm->MiniMapAssign.TpsCharacterCamera;
        });
        SetShown(gm->PickUpGuns[gm->Lvl], true);
        SetShown(gm->LvlOriginalEnemy[kReplayLevel], true);
        // The player goes on without the car; this routine ends with it.
        SetShown(gm->PlayerCars[gm->Index], false);
        co_return;
    }
    if (level == kMidCutsceneLevel) {
        // This replaces the 10 set by ReachEndPos, so the car is slowed less strongly while the
        // cutscene is prepared.
        SetDrag(kCutsceneDrag);
        SetShown(ah->BlackPanel, true);
        co_await Wait(1.0f);
        if (!Collaborators(gm, ah)) co_return;
        if (ah->CanSpawnTraffic) {
            // The folder is taken from the spawner just before hiding, so it is the parent the
            // spawner currently uses. Without a spawner the folder already stored is hidden
            // instead.
            if (auto* spawner = ComponentOf<TrafficSpawner>(gm->TrafficSponner))
                gm->TrafficCarsFolder = spawner->carsParent;
            SetShown(gm->TrafficCarsFolder, false);
        }
        SetShown(gm->TpsPlayerKillsCount, true);
        SetShown(ah->Lvl5MidCutSceneFolder, true);
        if (auto* controller = gameObject()->GetComponent<CarController>())
            controller->SetEnabled(false);
        co_await Wait(0.5f);
        if (!Collaborators(gm, ah)) co_return;
        SetShown(ah->BlackPanel, false);
        StartLvl5CutSceneCor();
        co_return;
    }
    // Level indices 0, 1 and 3: a cut to black while the car is parked at the fight.
    SetShown(ah->BlackPanel, true);
    // The car jumps to its new place half a second into the black, and the panel stays for another
    // second so the jump is not seen.
    co_await Wait(0.5f);
    if (!Collaborators(gm, ah)) co_return;
    if (level == kPoliceLevel) {
        SetShown(gm->Bgmusic, false);
        SetShown(gm->Lvl1PoliceSceneMusic, true);
    }
    Park(*gm, *ah);
    co_await Wait(1.0f);
    if (!Collaborators(gm, ah)) co_return;
    SetShown(ah->BlackPanel, false);
    if (level == kPoliceLevel) {
        SetShown(gm->ChaseCamera, false);
        SetShown(gm->Lvl2PoliceViewCamera, true);
        co_await Wait(9.5f);
        if (!Collaborators(gm, ah)) co_return;
        SetShown(gm->Lvl2PoliceViewCamera, false);
        SetShown(gm->ChaseCamera, true);
    }
    // The fight display appears 1.5 seconds after the cut for level indices 1 and 3. Index 0 adds
    // the 9.5 second police view, so it appears after 11 seconds there.
    ShowFightHud(*gm, *ah);
}

// Second half for level index 4, lasting 9.5 seconds: 7 of cutscene, 1 of black, 0.5 for the
// change to the character and 1 more in view. The instruction panel is switched on at 8 seconds
// and off at 9.5, so it shows for 1.5.
Routine PlayerCar::Lvl5CutSceneCor() {
    GameManager* gm = nullptr;
    AnimationsHandler* ah = nullptr;
    if (!Collaborators(gm, ah)) co_return;
    co_await Wait(kLvl5CutsceneSeconds);
    if (!Collaborators(gm, ah)) co_return;
    SetShown(ah->BlackPanel, true);
    co_await Wait(1.0f);
    if (!Collaborators(gm, ah)) co_return;
    // The exit comes before the placing below, so the level's second pose decides where the
    // character ends up, whatever position the exit gives it.
    gm->CarExitFn();
    SetShown(gm->PickUpGuns[gm->Lvl], true);
    SetShown(gm->LvlEndInstructionPanel[ah->Lvl], true);
    SetShown(ah->Lvl5MidCutSceneFolder, false);
    PlaceAt(ah->PlayerCharacterMainObj, ah->TpsPlayerSecondPoses[ah->Lvl]);
    co_await Wait(0.5f);
    if (!Collaborators(gm, ah)) co_return;
    SetShown(ah->BlackPanel, false);
    co_await Wait(1.0f);
    if (!Collaborators(gm, ah)) co_return;
    SetShown(gm->LvlEndInstructionPanel[ah->Lvl], false);
}

}  // namespace mobtown
