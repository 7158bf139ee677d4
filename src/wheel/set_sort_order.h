#pragma once
// Fixes the drawing order of the picture on its object (the wheel's sprites and texts).
#include "platform/core/object.h"

namespace mobtown {

class SetSortOrder : public Script {
    MOBTOWN_COMPONENT(SetSortOrder, Script)
  public:
    int layerID = 8;

    void Awake() override;
};

}  // namespace mobtown
