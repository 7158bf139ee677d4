#pragma once
// The interface's click: while this is on, every button tap that goes through plays `tap`
// from its start. One per scene, on its sound objects.
#include "platform/audio/audio.h"
#include "platform/core/object.h"
#include "platform/core/ref.h"

namespace mobtown {

class TapSound : public Script {
    MOBTOWN_COMPONENT(TapSound, Script)
  public:
    ~TapSound() override;
    void OnEnable() override;
    void OnDisable() override;

    Ref<AudioSource> tap;
};

}  // namespace mobtown
