#pragma once
// Footsteps under whoever walks: a looping clip of steps that plays while its object
// moves on the ground at walking pace or faster, quicker as it runs.
#include "platform/audio/audio.h"
#include "platform/core/object.h"
#include "platform/core/ref.h"

namespace mobtown {

class Footsteps : public Script {
    MOBTOWN_COMPONENT(Footsteps, Script)
  public:
    void Update() override;
    void OnDisable() override;

    Ref<AudioSource> steps;
    float walkSpeed = 4;  // m/s at which the clip plays as recorded

  private:
    Vec3 last_;
    bool hasLast_ = false;
};

}  // namespace mobtown
