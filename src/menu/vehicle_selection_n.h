#pragma once
// The garage of the main menu. It shows one vehicle at a time on the display spot, steps
// through them, sells the one on show for coins or unlocks it for a watched rewarded ad,
// hands over the reward vehicle a level promised, and passes the index of the vehicle
// on show to the level through `_index`. Ownership lives in the save store only: every
// refresh rebuilds the display from it.
#include "platform/core/list.h"
#include "platform/core/object.h"
#include "platform/ui/ui.h"

namespace mobtown {

class VehicleSelectionN : public Script {
    MOBTOWN_COMPONENT(VehicleSelectionN, Script)
  public:
    // The garage of the loaded menu (`Live<VehicleSelectionN>`, described as
    // `Instance`); the ad manager unlocks through it.

    List<ObjRef> Panel;    // 0: not enough coins, 1: vehicle unlocked
    List<ObjRef> Vehicle;  // the display models; their number is the number of vehicles
    List<ObjRef> Spec;     // each vehicle's stats panel (name, top speed, engine)
    List<int> VehiclePrice;
    ObjRef buyButton;
    ObjRef buyButtonWatchAd;
    ObjRef selectButton;  // offered only for an owned vehicle
    ObjRef CarStartPos;   // the display pose
    Ref<Text> totalCoins;
    Ref<Text> price;

    // The vehicle on show is the run's `_index` (core/game_state.h); the level set-up
    // plays it. Kept in memory only, across scenes.

    void Start() override;
    void Update() override;

    void Left();
    void Right();
    void Buy();
    void Show_Reward();
    void rewardUnlock();
    void UnlockCarAdsCallFn();
    void rewardUnlock1();
    void SetVehicle();
    void DisablePanels();
    void DisableAllVehicles();

  private:
    int& Chosen();  // the run's `_index`
    void ShowUnlockedPanel();
    void ShowCoins();
};

}  // namespace mobtown
