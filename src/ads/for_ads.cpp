/*
 * Matches the menu's ad markers to the switches once, when the scene starts, and afterwards only
 * passes button clicks on to the live CallAds. The gate tests its switches again at each click, so
 * a hidden marker does not itself block an ad.
 */
#include "ads/for_ads.h"

#include "ads/call_ads.h"
#include "platform/core/describe.h"
#include "platform/core/live.h"

namespace mobtown {

MOBTOWN_TYPE(For_Ads)

void For_Ads::Describe(Describer<For_Ads>& d) {
    MOBTOWN_FIELD(d, adimage);
    MOBTOWN_OP(d, Profile_Inter_1);
    MOBTOWN_OP(d, Profile_Inter_2);
    MOBTOWN_OP(d, Claim_Inter);
    MOBTOWN_OP(d, Setting_Inter_1);
    MOBTOWN_OP(d, Setting_Inter_2);
    MOBTOWN_OP(d, Garage_Inter);
    MOBTOWN_OP(d, ModeBack_Inter);
    MOBTOWN_OP(d, Level_Inter);
}

void For_Ads::Start() {
    // The switches are read as they stand now; a value fetched later does not change the markers
    // of this scene. Indexes 5 and 6 share reward_Scene_1, so both rewarded offers lose their
    // marker together.
    const GameState& game = GameOf(engine());
    HideUnless(0, game.AllAds && game.profile_Inter_1);
    HideUnless(1, game.AllAds && game.profile_Inter_2);
    HideUnless(2, game.AllAds && game.claim_Inter);
    HideUnless(3, game.AllAds && game.setting_Inter_1);
    HideUnless(4, game.AllAds && game.setting_Inter_2);
    HideUnless(5, game.AllAds && game.reward_Scene_1);
    HideUnless(6, game.AllAds && game.reward_Scene_1);
}

void For_Ads::HideUnless(int index, bool placementOn) {
    // A placement that is on leaves its image untouched, so an image the scene has hidden stays
    // hidden.
    if (placementOn) return;
    adimage[index].Call(&GameObject::SetActive, false);
}

namespace {
// Null when no gate has started in this run; a click then does nothing, and the time scale is not
// reset either.
CallAds* Gate(Engine& engine) {
    return Live<CallAds>(engine).get();
}
}  // namespace

void For_Ads::Profile_Inter_1() {
    if (CallAds* gate = Gate(engine())) gate->Profile_Inter_1();
}
void For_Ads::Profile_Inter_2() {
    if (CallAds* gate = Gate(engine())) gate->Profile_Inter_2();
}
void For_Ads::Claim_Inter() {
    if (CallAds* gate = Gate(engine())) gate->Claim_Inter();
}
void For_Ads::Setting_Inter_1() {
    if (CallAds* gate = Gate(engine())) gate->Setting_Inter_1();
}
void For_Ads::Setting_Inter_2() {
    if (CallAds* gate = Gate(engine())) gate->Setting_Inter_2();
}
void For_Ads::Garage_Inter() {
    if (CallAds* gate = Gate(engine())) gate->Garage_Inter();
}
void For_Ads::ModeBack_Inter() {
    if (CallAds* gate = Gate(engine())) gate->ModeBack_Inter();
}
void For_Ads::Level_Inter() {
    if (CallAds* gate = Gate(engine())) gate->Level_Inter();
}

}  // namespace mobtown
