#pragma once
// The fortune wheel of the main menu. A spin is free (the first ever, then one a day, as
// the free-spin timer decides) or costs 300 coins; the wheel turns along the configured
// curve for the configured time and rests at one of twelve positions, and the segment the
// pointer entered last is the prize. Claiming it counts the coins up, plays the particles,
// pays the prize into the coin balance and closes the wheel screen.
//
// The coin balance lives in the store; the wheel's `Coins` is its view of it, less the cost
// of a paid spin that has not been settled yet. Other screens change the balance while the
// wheel is loaded (garage purchases, coins for a rewarded ad), so the wheel reads it again
// whenever its screen is shown and when it pays, and never writes back an old copy.
#include <array>
#include <string>
#include <vector>

#include "core/saved_keys.h"
#include "platform/audio/audio.h"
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
    static Ref<FortuneWheel> ins;  // the free-spin timer reaches the wheel here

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
    std::vector<Ref<AudioSource>> audSource;  // the tick players
    std::vector<Ref<WheelPart>> wheelParts;
    std::vector<Ref<DotLight>> lightObjs;
    std::array<std::string, 2> dots;  // the unlit and the lit light image
    bool spinning = false;
    float anglePerReward = 0;
    float anglePerLight = 0;

    static Ref<FortuneWheel> _instance;
    // The cached wheel, else the one in the loaded scene (then cached).
    static FortuneWheel* Instance();

    int rewardCount() const;
    int lightCount() const { return static_cast<int>(lightObjs.size()); }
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
    void HitStart(std::string sp);

  private:
    // The balance in the store, with the wheel's own default for a first visit.
    int StoredCoins();
    void PlaceLights();
    void CreateTickPlayers();
    void SetLight(int index, const std::string& sprite);
    void SetWheelAngle(float degrees);
    float WheelAngle() const;

    bool setUp_ = false;
    int unsettledCost_ = 0;  // paid for the spin in progress, not yet taken from the store
    bool rotating_ = false;  // the wheel is turning toward `restAngle_`
    bool claiming_ = false;
    float restAngle_ = 0;
};

}  // namespace mobtown
