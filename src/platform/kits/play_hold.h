#pragma once
// Whether the player holds the level: a menu over it (the pause menu, the settings panel)
// is open. The game's time runs on, but the level's people and traffic stand where they
// are, the character does not walk or shoot, and nothing takes damage until it is let go.
#include "platform/core/engine.h"

namespace mobtown {

class PlayHold : public System {
  public:
    explicit PlayHold(Engine&) {}
    void Set(bool held) { held_ = held; }
    bool held() const { return held_; }

  private:
    bool held_ = false;
};

// The hold of the engine `component` runs in.
inline bool LevelHeld(const Component& component) {
    return component.gameObject()->engine().GetSystem<PlayHold>().held();
}

}  // namespace mobtown
