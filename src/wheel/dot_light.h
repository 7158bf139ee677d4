#pragma once
// One rim light of the fortune wheel; the light show switches its image.
#include "platform/core/object.h"
#include "platform/ui/sprite_renderer.h"

namespace mobtown {

class DotLight : public Script {
    MOBTOWN_COMPONENT(DotLight, Script)
  public:
    Ref<SpriteRenderer> spRend;
};

}  // namespace mobtown
