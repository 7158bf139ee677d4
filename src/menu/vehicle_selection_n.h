#pragma once
// The garage's vehicle selection. For now it carries only the index of the vehicle on show,
// which the level set-up reads to choose the car in play.
#include "platform/core/object.h"

namespace mobtown {

class VehicleSelectionN : public Script {
    MOBTOWN_COMPONENT(VehicleSelectionN, Script)
  public:
    // The vehicle on show in the garage; kept in memory only, across scene loads.
    static int _index;
};

}  // namespace mobtown
