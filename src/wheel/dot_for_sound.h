#pragma once
// A pin on the fortune wheel's rim: it ticks whenever something strikes it.
#include "platform/core/object.h"
#include "platform/ui/sprite_renderer.h"

namespace mobtown {

class DotForSound : public Script {
    MOBTOWN_COMPONENT(DotForSound, Script)
  public:
    Ref<SpriteRenderer> pointSprite;  // its own object's when not configured

    void Awake() override;
    void OnCollisionEnter2D(Collider2D& other) override;
};

}  // namespace mobtown
