#pragma once
// The fortune wheel of the main menu. A spin is free (the first ever, then one a day, as
// the free-spin timer decides) or costs 300 coins; the wheel turns along the configured
// curve for the configured time and rests at one of twelve positions, and the segment the
// pointer entered last is the prize. Claiming it counts the coins up, plays the particles,
// pays the prize into the coin balance and closes the wheel screen.
//
// The coin balance lives in the store; the wheel's `Coins` is its view of it. A paid spin
// takes its 300 from the store with the click, so no other screen can spend them while
// the wheel turns. Other screens change the balance while the wheel is loaded (garage
// purchases, coins for a rewarded ad), so the wheel reads it again whenever its screen is
// shown and when it pays, and never writes back an old copy. A new player's 3000 are the
// wheel's own until it first takes or pays coins, and then go into the store.
//
// A spin paid for is saved with its resting position until its prize is claimed: when the
// menu scene goes (or the game closes) first, the wheel turns to that position again the
// next time it is set up and pays the prize then, once.
#include <string>

#include "core/saved_keys.h"
#include "platform/audio/audio.h"
#include "platform/core/list.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/ui/ui.h"

namespace mobtown {

class TimerForSpin;
class WheelPart;
class DotLight;

class FortuneWheel : public Script {
    MOBTOWN_COMPONENT(FortuneWheel, Script)
  public:
    // The wheel that started (`Live<FortuneWheel>`, described as `ins`): the free-spin
    // timer reaches the wheel there.

    ObjRef AfterSpin;  // shown once the wheel rests, until the screen closes
    ObjRef Not_Get;    // no free spin; its first child hides during a spin
    Ref<Button> spinButton;
    Ref<Text> coinsText;
    Ref<Text> selectedText;  // the prize under the pointer while the wheel turns
    Ref<TimerForSpin> timer4Spin;
    static constexpr const char* COINS_COUNT = keys::TotalCash;
    ObjRef wheelToRotate;
    ObjRef wheelPartsParent;
    ObjRef lightsParent;
    ObjRef winParticles;

    int _selectReward = 0;
    int _coins = 0;
    int count = 0;  // steps of the idle light show
    int cost = 300;
    List<Ref<AudioSource>> audSource;  // the tick players
    List<Ref<WheelPart>> wheelParts;
    List<Ref<DotLight>> lightObjs;
    List<std::string> dots;  // the unlit and the lit light image
    bool spinning = false;
    float anglePerReward = 0;
    float anglePerLight = 0;

    // The wheel found last in `engine`'s run (described as `_instance`), else the one
    // in its loaded scene (then kept).
    static FortuneWheel* Instance(Engine& engine);

    int rewardCount() const;
    int lightCount() const { return lightObjs.Count(); }
    int Coins() const { return _coins; }
    void SetCoins(int coins);
    int SelectedReward() const { return _selectReward; }
    void SetSelectedReward(int reward);
    // One of the twelve resting positions, whatever the number of prizes.
    int targetToStopOn();

    void Start() override;
    void OnEnable() override;
    void OnApplicationPause(bool paused) override;

    void onClickSpinNow();
    void StartSpin();
    Routine RotateWheel(float time, float maxAngle);
    void Claim();
    void GivePrize();
    Routine ShowHideParticles();
    Routine Complete();
    Routine CoinsCountUp(Ref<Text> label, int target, int start);

    // Presentation (fortune_wheel_effects.cpp).
    void AnimateWheel(bool playAnim);
    Routine PlayAnimationWhenStationary(std::string sp1, std::string sp2);
    Routine SymetricLightMovement(int index);
    Routine LightAnimDuringSpinning(int index);
    void PlayHitClip();
    // One blip of the prize counting up, over whatever the first tick player plays.
    void PlayCoinClip();
    void HitStart(std::string sp);

  private:
    // The balance in the store, with the first visit's coins while they are the wheel's.
    int StoredCoins() const;
    // Writes `total` as the balance; the first visit's coins are in it from now on.
    void SettleCoins(long long total, const char* cause);
    // Turns the wheel to resting position `stop`, the spin paid for already.
    void SpinTo(int stop);
    void PlaceLights();
    void CreateTickPlayers();
    void SetLight(int index, const std::string& sprite);
    void SetWheelAngle(float degrees);
    float WheelAngle() const;

    bool setUp_ = false;
    int firstVisitCoins_ = 0;  // a new player's 3000, not yet in the store
    bool rotating_ = false;  // the wheel is turning toward `restAngle_`
    bool claiming_ = false;
    float restAngle_ = 0;
};

}  // namespace mobtown
