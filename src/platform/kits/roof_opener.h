#pragma once
// The floor of a building the character can walk into (a warehouse): a trigger volume
// over the inside. While the character stands in it, the building's roof is taken off so
// the player sees the room and whoever waits in it; walking out puts the roof back.
#include "platform/core/object.h"
#include "platform/core/ref.h"

namespace mobtown {

class RoofOpener : public Script {
    MOBTOWN_COMPONENT(RoofOpener, Script)
  public:
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    bool open() const { return inside_ > 0; }

    ObjRef roof;  // shown while nobody is inside

  private:
    int inside_ = 0;  // the character's colliders inside now
};

}  // namespace mobtown
