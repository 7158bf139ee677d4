/*
 * Runs the start of a level as a chain of routines: Start fixes the level index, LoadEnvAsyn
 * brings in the scenery, and StartAnimations shows the cutscene, waits out its length and hands
 * over. The hand-over switches on the on-foot character and enables the level controller, which
 * reads Lvl from here. A skip stops the chain and performs the same hand-over at once. Lvl indexes
 * the level lists throughout, so those lists need an entry for each playable level.
 */
#include "level/animations_handler.h"

#include <array>

#include "ads/call_ads.h"
#include "ads/reward_grants.h"
#include "core/game_state.h"
#include "level/game_manager.h"
#include "level/scene_switches.h"
#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "platform/core/live.h"
#include "platform/core/log.h"
#include "platform/core/switches.h"
#include "platform/kits/waypoint_follower.h"
#include "platform/scene/scene_file.h"

namespace mobtown {

MOBTOWN_TYPE(AnimationsHandler)

namespace {

// Level index 0's intro is split around the police caller's short walk.
constexpr float kLvl0BeforeWalk = 21.9f;
constexpr float kLvl0Walk = 1.0f;
constexpr float kLvl0AfterWalk = 30.35f;
// Index 0 is the sum of its three parts, 21.9 + 1.0 + 30.35 = 53.25 s, so changing a part keeps
// the total right.
constexpr std::array<float, 5> kIntroSeconds = {kLvl0BeforeWalk + kLvl0Walk + kLvl0AfterWalk, 62.1f,
                                                30.38f, 54.5f, 36.2f};

// Scaled seconds from the start of a level's intro to the hand-over; 0 for a level that
// has no intro.
float IntroSeconds(int level) {
    // An index outside the table, such as 5 or -1, gives 0, and StartAnimations then hands over
    // without waiting.
    if (level < 0 || level >= static_cast<int>(kIntroSeconds.size())) return 0;
    return kIntroSeconds[level];
}

// The city scenery every level shares.
constexpr const char* kEnvironmentPath = "Prefabs/Environment";
constexpr float kTier2FarClip = 160;
constexpr float kCancelTimeScale = 0.4f;
constexpr float kCancelSeconds = 1.2f;  // scaled: 3 s of real time at 0.4
constexpr float kSkipDelySeconds = 5.0f;
constexpr float kNoNetSeconds = 1.5f;

}  // namespace

void AnimationsHandler::Describe(Describer<AnimationsHandler>& d) {
    MOBTOWN_INSTANCE(d, Instance);
    MOBTOWN_FIELD(d, IsTesting);
    MOBTOWN_FIELD(d, LevelNo);
    MOBTOWN_FIELD(d, Gm);
    MOBTOWN_FIELD(d, Level1Timeline);
    MOBTOWN_FIELD(d, SkipBtonAnimatior);
    MOBTOWN_FIELD(d, BlackPanel);
    MOBTOWN_FIELD(d, Lvl2PoliceCallMan);
    MOBTOWN_FIELD(d, SkipBton);
    MOBTOWN_FIELD(d, SkipTutorialPanel);
    MOBTOWN_FIELD(d, Lvl1ThingsOff);
    MOBTOWN_FIELD(d, Lvl2ThingsOff);
    MOBTOWN_FIELD(d, Lvl3CutSceneisland);
    MOBTOWN_FIELD(d, Lvl5MidCutSceneFolder);
    MOBTOWN_FIELD(d, NoNetPanel);
    MOBTOWN_FIELD(d, Levels);
    MOBTOWN_FIELD(d, TpsPlayerStartPoses);
    MOBTOWN_FIELD(d, TpsPlayerSecondPoses);
    MOBTOWN_FIELD(d, LvlTextFolders);
    MOBTOWN_FIELD(d, CanSpawnTraffic);
    MOBTOWN_FIELD(d, HitMaker);
    MOBTOWN_FIELD(d, PlayerCamera);
    MOBTOWN_FIELD(d, ChaseCamera);
    MOBTOWN_FIELD(d, PlayerCanvas);
    MOBTOWN_FIELD(d, PlayerMesh);
    MOBTOWN_FIELD(d, PlayerCharacterMainObj);
    d.ReadOnly("Lvl", [](const AnimationsHandler& a) { return a.Lvl; });

    MOBTOWN_OP(d, VariavleDeclare);
    MOBTOWN_OP(d, TpsPlayer);
    MOBTOWN_OP(d, SkipBtonFn);
    MOBTOWN_OP(d, SkipFnCall);
    MOBTOWN_OP(d, SkipCancelFn);
    d.Op("SkipDely", &AnimationsHandler::StartSkipDely);
    d.Op("NoNetPanelDely", &AnimationsHandler::StartNoNetPanelDely);
}

void AnimationsHandler::Start() {
    // Published first, because the rewarded skip finds the director through this slot.
    Live<AnimationsHandler>(engine()) = this;
    VariavleDeclare();
    StartRoutine("LoadEnvAsyn", LoadEnvAsyn(kEnvironmentPath));
}

void AnimationsHandler::VariavleDeclare() {
    // While testing, the inspector's level replaces the menu's choice. Later code reads Lvl, not
    // the run's LevelNo, so the whole scene stays on one level even if the run's value moves on.
    Lvl = IsTesting ? LevelNo : GameOf(engine()).LevelNo;
    // Tiers 0 and 1 leave here with the scene's own camera distances, scenery and traffic setting.
    if (GameOf(engine()).MemorySize != 2) return;
    ChaseCamera.With([&](Camera& chase) { chase.farClipPlane = kTier2FarClip; });
    PlayerCamera.With([&](Camera& player) { player.farClipPlane = kTier2FarClip; });
    CanSpawnTraffic = true;
    SetShown(Lvl1ThingsOff, true);
    SetShown(Lvl2ThingsOff, true);
}

Routine AnimationsHandler::LoadEnvAsyn(std::string Path) {
    std::shared_ptr<AsyncOperation> request = Resources::LoadAsync(Path);
    co_await Until(request);
    // A failed load is only logged; the intro still starts, so the level is not left waiting for
    // scenery.
    if (request->blueprint)
        gameObject()->engine().Instantiate(*request->blueprint);
    else
        engine().log().Error("Failed to load Prefab from assigned path " + Path);
    StartRoutine("StartAnimations", StartAnimations());
}

Routine AnimationsHandler::StartAnimations() {
    SetShown(Levels[Lvl], true);
    SetShown(SkipBton, true);
    // Index 0 needs its wait cut in three, so that the walker's waypoint follower is enabled only
    // from 21.9 s to 22.9 s. The other levels wait in one piece.
    if (Lvl == 0) {
        co_await Wait(kLvl0BeforeWalk);
        SetPoliceCallManWalking(true);
        co_await Wait(kLvl0Walk);
        SetPoliceCallManWalking(false);
        co_await Wait(kLvl0AfterWalk);
    } else if (float seconds = IntroSeconds(Lvl); seconds > 0) {
        co_await Wait(seconds);
    }
    // From here the steps match SkipFnCall's hand-over; a change to one is likely to be needed in
    // the other.
    TpsPlayer();
    SetEnabledOf(Gm, true);
    SetShown(SkipBton, false);
    SetShown(Levels[Lvl], false);
}

void AnimationsHandler::SetPoliceCallManWalking(bool walking) {
    // Does nothing when the object has no follower, so the intro's timing does not depend on it.
    if (auto* follower = ComponentOf<WaypointFollower>(Lvl2PoliceCallMan))
        follower->SetEnabled(walking);
}

// The character's half of the hand-over, shared by the natural end and the skip. It enables the
// character's parts and puts the character at the level's first start pose; enabling the level
// controller is left to the callers.
void AnimationsHandler::TpsPlayer() {
    SetShown(BlackPanel, false);
    SetEnabledOf(HitMaker, true);
    SetShown(PlayerMesh, true);
    SetEnabledOf(PlayerCanvas, true);
    SetEnabledOf(PlayerCamera, true);
    PlaceAt(PlayerCharacterMainObj, TpsPlayerStartPoses[Lvl]);
}

void AnimationsHandler::SkipBtonFn() {
    // A false result means no ad will bring the grant, so the skip is given at once. Otherwise
    // nothing happens here, and the grant calls SkipFnCall later.
    if (!CallAds::RequestRewarded(engine(), reward_kind::SkipIntro,
                                  CallAds::RewardedPlacement::Level))
        SkipFnCall();
}

void AnimationsHandler::SkipFnCall() {
    // Must come first: a StartAnimations still waiting would otherwise hand over a second time
    // later and put the character back at the start pose.
    StopAllRoutines();
    EndCancelSlowMotion();
    TpsPlayer();
    SetEnabledOf(Gm, true);
    SetShown(SkipBton, false);
    SetShown(Levels[Lvl], false);
    SetShown(LvlTextFolders[Lvl], false);
}

void AnimationsHandler::SkipCancelFn() {
    SkipBtonAnimatior.With([](Animator& animator) {
        animator.SetEnabled(false);
        animator.gameObject()->SetActive(false);
    });
    StopAllRoutines();
    StartRoutine("SkipCancelDely", SkipCancelDely());
}

Routine AnimationsHandler::SkipCancelDely() {
    // Set before time is slowed, so that a skip arriving during the wait knows there is a slowdown
    // to undo.
    cancelSlowMotion_ = true;
    Time::SetTimeScale(kCancelTimeScale);
    SetShown(SkipTutorialPanel, true);
    co_await Wait(kCancelSeconds);
    EndCancelSlowMotion();
}

// A skip while the cancel's slow motion runs stops its routine; time must not stay slowed.
void AnimationsHandler::EndCancelSlowMotion() {
    // Without a running cancel the time scale is left alone, so an ordinary skip does not
    // overwrite a value set elsewhere. Clearing the flag makes a second call harmless.
    if (!cancelSlowMotion_) return;
    cancelSlowMotion_ = false;
    Time::SetTimeScale(1.0f);
    SetShown(SkipTutorialPanel, false);
}

Routine AnimationsHandler::SkipDely() {
    SkipBtonAnimatior.With([](Animator& animator) {
        animator.SetEnabled(true);
        animator.gameObject()->SetActive(true);
    });
    co_await Wait(kSkipDelySeconds);
    SkipFnCall();
}

Routine AnimationsHandler::NoNetPanelDely() {
    SetShown(NoNetPanel, true);
    co_await Wait(kNoNetSeconds);
    SetShown(NoNetPanel, false);
}

void AnimationsHandler::StartSkipDely() {
    StartRoutine("SkipDely", SkipDely());
}

void AnimationsHandler::StartNoNetPanelDely() {
    StartRoutine("NoNetPanelDely", NoNetPanelDely());
}

}  // namespace mobtown
