#pragma once
// The loading screen "Splash 1": shows the loading picture, offers the splash
// interstitial and opens the main menu 2.0 s later, whether or not an ad was shown.
#include "platform/core/object.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"

namespace mobtown {

class Splash1 : public Script {
    MOBTOWN_COMPONENT(Splash1, Script)
  public:
    ObjRef Loading;  // the loading screen shown while the splash waits

    void Start() override;
    Routine SceneDely();
};

}  // namespace mobtown
