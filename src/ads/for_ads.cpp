#include "ads/for_ads.h"

#include "ads/call_ads.h"

namespace mobtown {

MOBTOWN_TYPE(For_Ads)

void For_Ads::Describe(Describer<For_Ads>& d) {
    d.Field("adimage", &For_Ads::adimage);
    d.Op("Profile_Inter_1", &For_Ads::Profile_Inter_1);
    d.Op("Profile_Inter_2", &For_Ads::Profile_Inter_2);
    d.Op("Claim_Inter", &For_Ads::Claim_Inter);
    d.Op("Setting_Inter_1", &For_Ads::Setting_Inter_1);
    d.Op("Setting_Inter_2", &For_Ads::Setting_Inter_2);
    d.Op("Garage_Inter", &For_Ads::Garage_Inter);
    d.Op("ModeBack_Inter", &For_Ads::ModeBack_Inter);
    d.Op("Level_Inter", &For_Ads::Level_Inter);
}

void For_Ads::Start() {
    HideUnless(0, CallAds::profile_Inter_1);
    HideUnless(1, CallAds::profile_Inter_2);
    HideUnless(2, CallAds::claim_Inter);
    HideUnless(3, CallAds::setting_Inter_1);
    HideUnless(4, CallAds::setting_Inter_2);
    HideUnless(5, CallAds::reward_Scene_1);
    HideUnless(6, CallAds::reward_Scene_1);
}

void For_Ads::HideUnless(int index, bool placementSwitch) {
    if (CallAds::AllAds && placementSwitch) return;
    adimage[index].Call(&GameObject::SetActive, false);
}

namespace {
CallAds* Gate() {
    return CallAds::instance.get();
}
}  // namespace

void For_Ads::Profile_Inter_1() {
    if (CallAds* gate = Gate()) gate->Profile_Inter_1();
}
void For_Ads::Profile_Inter_2() {
    if (CallAds* gate = Gate()) gate->Profile_Inter_2();
}
void For_Ads::Claim_Inter() {
    if (CallAds* gate = Gate()) gate->Claim_Inter();
}
void For_Ads::Setting_Inter_1() {
    if (CallAds* gate = Gate()) gate->Setting_Inter_1();
}
void For_Ads::Setting_Inter_2() {
    if (CallAds* gate = Gate()) gate->Setting_Inter_2();
}
void For_Ads::Garage_Inter() {
    if (CallAds* gate = Gate()) gate->Garage_Inter();
}
void For_Ads::ModeBack_Inter() {
    if (CallAds* gate = Gate()) gate->ModeBack_Inter();
}
void For_Ads::Level_Inter() {
    if (CallAds* gate = Gate()) gate->Level_Inter();
}

}  // namespace mobtown
