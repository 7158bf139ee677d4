#pragma once
// Turns a display object steadily about its own vertical axis, from a random start angle.
#include "platform/core/object.h"

namespace mobtown {

class Rotateobject : public Script {
    MOBTOWN_COMPONENT(Rotateobject, Script)
  public:
    float speed = 0;  // degrees per second

    void Start() override;
    void Update() override;

  private:
    void Turn(float degrees);
};

}  // namespace mobtown
