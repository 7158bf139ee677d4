/*
 * Drives the garage from two pieces of state: the run's chosen index and the ownership flags in
 * the save store. Start publishes this instance, settles the flags and draws the first vehicle.
 * Stepping, buying and unlocking then change the index or a flag and finish with SetVehicle, which
 * redraws the buttons, price, model and stats from that state. Message panels are closed by a
 * delayed DisablePanels call.
 */
#include "menu/vehicle_selection_n.h"

#include <string>

#include "ads/call_ads.h"
#include "ads/reward_grants.h"
#include "core/coins.h"
#include "core/game_state.h"
#include "core/saved_keys.h"
#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "platform/core/live.h"
#include "platform/core/switches.h"
#include "platform/device/prefs_store.h"

namespace mobtown {

namespace {

// The reward vehicle a completed level hands over, and the last index Left() wraps to.
constexpr int kRewardVehicle = 2;
constexpr float kPanelSeconds = 1.5f;
constexpr int kNotEnoughCoinsPanel = 0;
constexpr int kUnlockedPanel = 1;

// A vehicle with no saved entry reads as 0 and so is not owned; only the value 1 counts.
bool Owned(const PrefsStore& prefs, int vehicle) {
    return prefs.GetInt(keys::Vehicle(vehicle), 0) == 1;
}

void Show(Text* label, int value) {
    if (label) label->text = std::to_string(value);
}

}  // namespace

MOBTOWN_TYPE(VehicleSelectionN)

void VehicleSelectionN::Describe(Describer<VehicleSelectionN>& d) {
    MOBTOWN_INSTANCE(d, Instance);
    MOBTOWN_FIELD(d, Panel);
    MOBTOWN_FIELD(d, Vehicle);
    MOBTOWN_FIELD(d, Spec);
    MOBTOWN_FIELD(d, VehiclePrice);
    MOBTOWN_FIELD(d, buyButton);
    MOBTOWN_FIELD(d, buyButtonWatchAd);
    MOBTOWN_FIELD(d, selectButton);
    MOBTOWN_FIELD(d, CarStartPos);
    MOBTOWN_FIELD(d, totalCoins);
    MOBTOWN_FIELD(d, price);
    MOBTOWN_GAME_FIELD(d, _index);

    MOBTOWN_OP(d, Left);
    MOBTOWN_OP(d, Right);
    MOBTOWN_OP(d, Buy);
    MOBTOWN_OP(d, Show_Reward);
    MOBTOWN_OP(d, rewardUnlock);
    MOBTOWN_OP(d, UnlockCarAdsCallFn);
    MOBTOWN_OP(d, rewardUnlock1);
    MOBTOWN_OP(d, SetVehicle);
    MOBTOWN_OP(d, DisablePanels);
    MOBTOWN_OP(d, DisableAllVehicles);
}

// Returns a reference, so assigning to Chosen() writes the run's state directly.
int& VehicleSelectionN::Chosen() {
    return GameOf(engine())._index;
}

void VehicleSelectionN::Start() {
    Live<VehicleSelectionN>(engine()) = this;
    Time::SetTimeScale(1.0f);
    // Each start of the garage goes back to vehicle 0, whatever was chosen before.
    Chosen() = 0;
    engine().sleepTimeout = -1;  // the screen never sleeps
    // Vehicle 0 is granted here, so the vehicle first shown can be selected even with a new save.
    engine().prefs().SetInt(keys::Vehicle(0), 1);
    if (engine().prefs().GetInt(keys::Complete_2_Reward, 0) == 1) rewardUnlock1();
    SetVehicle();
}

// Coins granted elsewhere in the menu (a rewarded ad) show at once.
void VehicleSelectionN::Update() {
    ShowCoins();
}

void VehicleSelectionN::ShowCoins() {
    Show(totalCoins.get(), engine().prefs().GetInt(keys::TotalCash, 0));
}

// Needs a chosen index that is valid in Vehicle and Spec, and in VehiclePrice when the vehicle is
// not owned. All models and stats are hidden first, so the previous vehicle never stays beside the
// new one.
void VehicleSelectionN::SetVehicle() {
    const bool owned = Owned(engine().prefs(), Chosen());
    if (owned) {
        price.With([](Text& label) { label.text = "0"; });
    } else {
        Show(price.get(), VehiclePrice[Chosen()]);
    }
    SetShown(buyButton, !owned);
    SetShown(buyButtonWatchAd, !owned);
    SetShown(selectButton, owned);
    ShowCoins();
    DisableAllVehicles();
    GameObject* model = Vehicle[Chosen()].get();
    // With an empty slot the buttons and price are already updated, but no model or stats panel
    // appears.
    if (!model) return;
    CarStartPos.With([model](GameObject& spot) {
        model->SetPositionAndRotation(spot.position(), spot.rotation());
    });
    model->SetActive(true);
    SetShown(Spec[Chosen()], true);
}

void VehicleSelectionN::Left() {
    Chosen() = Chosen() - 1 < 0 ? kRewardVehicle : Chosen() - 1;
    SetVehicle();
}

void VehicleSelectionN::Right() {
    Chosen() = Chosen() >= Vehicle.Count() - 1 ? 0 : Chosen() + 1;
    SetVehicle();
}

// The flag is written only after SpendCoins succeeds, so a refused payment unlocks nothing. An
// owned vehicle costs nothing again; the display is just refreshed.
void VehicleSelectionN::Buy() {
    if (!Owned(engine().prefs(), Chosen())) {
        const int cost = VehiclePrice[Chosen()];
        if (!SpendCoins(engine(), cost, "vehicle bought")) {
            SetShown(Panel[kNotEnoughCoinsPanel], true);
        } else {
            engine().prefs().SetInt(keys::Vehicle(Chosen()), 1);
            SetShown(Panel[kUnlockedPanel], true);
        }
        Invoke("DisablePanels", kPanelSeconds);
    }
    SetVehicle();
}

void VehicleSelectionN::Show_Reward() {
    CallAds::RequestRewarded(engine(), reward_kind::UnlockVehicle,
                             CallAds::RewardedPlacement::Menu);
}

// The vehicle unlocked is the one on show when the reward arrives.
void VehicleSelectionN::rewardUnlock() {
    engine().prefs().SetInt(keys::Vehicle(Chosen()), 1);
    ShowUnlockedPanel();
    SetVehicle();
}

// Unlocks the vehicle on show like rewardUnlock, but without the message panel.
void VehicleSelectionN::UnlockCarAdsCallFn() {
    engine().prefs().SetInt(keys::Vehicle(Chosen()), 1);
    SetVehicle();
}

// Unlocks the reward vehicle without changing which one is on show. Clearing the saved promise
// keeps the next Start from handing it over again.
void VehicleSelectionN::rewardUnlock1() {
    engine().prefs().SetInt(keys::Vehicle(kRewardVehicle), 1);
    ShowUnlockedPanel();
    engine().prefs().SetInt(keys::Complete_2_Reward, 0);
    SetVehicle();
}

void VehicleSelectionN::ShowUnlockedPanel() {
    SetShown(Panel[kUnlockedPanel], true);
    Invoke("DisablePanels", kPanelSeconds);
}

// Hides both messages, so the same delayed call serves a refused purchase and an unlock.
void VehicleSelectionN::DisablePanels() {
    SetShown(Panel[kNotEnoughCoinsPanel], false);
    SetShown(Panel[kUnlockedPanel], false);
}

// Spec is walked by Vehicle's count, so the two lists must run in parallel.
void VehicleSelectionN::DisableAllVehicles() {
    for (int i = 0; i < Vehicle.Count(); ++i) {
        SetShown(Vehicle[i], false);
        SetShown(Spec[i], false);
    }
}

}  // namespace mobtown
