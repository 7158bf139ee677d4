// The completion cutscenes of the first two levels: the character disappears behind the
// black panel, a camera animation plays the escape, and the level-complete sequence
// follows.
#include "level/animations_handler.h"
#include "level/game_manager.h"
#include "level/player_car.h"
#include "level/scene_switches.h"
#include "platform/audio/audio.h"
#include "platform/core/describe.h"

namespace mobtown {

namespace {

constexpr float kPoliceMusicDuringEscape = 0.5f;
constexpr float kJailEscapeSeconds = 10.0f;
constexpr float kLvl2EndSeconds = 7.0f;

}  // namespace

void GameManager::DescribeEndSceneOps(Describer<GameManager>& d) {
    // The names lead to the Start wrappers, so a call by name runs the cutscene as a routine.
    d.Op("JailEscapeAni", &GameManager::StartJailEscapeAni);
    d.Op("Lvl2EndAnimationDely", &GameManager::StartLvl2EndAnimationDely);
}

void GameManager::StartJailEscapeAni() {
    StartRoutine("JailEscapeAni", JailEscapeAni());
}

void GameManager::StartLvl2EndAnimationDely() {
    StartRoutine("Lvl2EndAnimationDely", Lvl2EndAnimationDely());
}

// Not a coroutine itself: it picks the arguments and hands on EndAnimation's routine. The
// level-complete sequence starts after 1 + 10 = 11 seconds.
Routine GameManager::JailEscapeAni() {
    return EndAnimation(Lvl1JailEscapeCameraAnimation, kJailEscapeSeconds, true);
}

// Here the level-complete sequence starts after 1 + 7 = 8 seconds, and the police music is left
// alone.
Routine GameManager::Lvl2EndAnimationDely() {
    return EndAnimation(Lvl2EndAnimation, kLvl2EndSeconds, false);
}

// The animation is taken by value, so the coroutine keeps its own copy across the waits. The
// director is looked up afresh after each wait instead of being held as a pointer.
Routine GameManager::EndAnimation(ObjRef animation, float seconds, bool policeMusic) {
    SetShown(MiniMapFolder, false);
    Ah.With([](AnimationsHandler& director) {
        SetShown(director.BlackPanel, true);
        SetEnabledOf(director.PlayerCanvas, false);
        SetEnabledOf(director.HitMaker, false);
    });
    if (policeMusic)
        if (auto* music = ComponentOf<AudioSource>(Lvl1PoliceSceneMusic))
            music->volume = kPoliceMusicDuringEscape;
    // The black panel stays up for this second, so the character is removed while it covers the
    // view.
    co_await Wait(1.0f);

    Ah.With([](AnimationsHandler& director) {
        SetShown(director.PlayerMesh, false);
        SetShown(director.BlackPanel, false);
        SetEnabledOf(director.PlayerCamera, false);
        SetShown(director.PlayerCharacterMainObj, false);
    });
    SetShown(animation, true);
    co_await Wait(seconds);

    SetShown(animation, false);
    // Only the camera comes back, at the car's camera point; the character stays hidden for the
    // end screens.
    Ah.With([](AnimationsHandler& director) { SetEnabledOf(director.PlayerCamera, true); });
    PlayerCarScript.With(
        [&](PlayerCar& car) { PlaceAt(PlayerCameraMainFolder, car.CharacterCameraPos); });
    if (policeMusic) SetShown(Lvl1PoliceSceneMusic, false);
    // CompleteDely checks CompCount itself, so a repeated cutscene cannot pay the completion coins
    // twice.
    StartCompleteDely();
}

}  // namespace mobtown
