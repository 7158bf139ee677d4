#pragma once
// The menu's ad markers: when the menu scene starts it hides the marker image of every
// menu button whose placement is switched off, and it forwards those buttons' clicks to
// the placements of the ad gate.
#include "platform/core/list.h"
#include "platform/core/object.h"
#include "platform/core/ref.h"

namespace mobtown {

class For_Ads : public Script {
    MOBTOWN_COMPONENT(For_Ads, Script)
  public:
    // Marker images, one per gated button: 0 and 1 the profile buttons, 2 claim, 3 and 4
    // the settings buttons, 5 and 6 the rewarded offers.
    List<ObjRef> adimage;

    // Markers are only ever hidden here; their shown state comes from the scene.
    void Start() override;

    // Button forwards, each to the placement of the same name.
    void Profile_Inter_1();
    void Profile_Inter_2();
    void Claim_Inter();
    void Setting_Inter_1();
    void Setting_Inter_2();
    void Garage_Inter();
    void ModeBack_Inter();
    void Level_Inter();

  private:
    void HideUnless(int index, bool placementOn);
};

}  // namespace mobtown
