#pragma once
// One segment of the fortune wheel: it shows its prize and, when the pointer enters its
// trigger area, becomes the wheel's selected reward.
#include "platform/core/object.h"
#include "platform/ui/ui.h"

namespace mobtown {

class WheelPart : public Script {
    MOBTOWN_COMPONENT(WheelPart, Script)
  public:
    Ref<Text> valueText;
    int myIndex = 0;  // its place among its siblings

    void Start() override;
    void OnTriggerEnter2D(Collider2D& other) override;
};

}  // namespace mobtown
