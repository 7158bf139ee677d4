#pragma once
// The level list of the main menu. For now it carries the chosen level across scene
// loads: the gameplay scene plays level `LevelNo` and advances it for the next level.
#include "platform/core/object.h"

namespace mobtown {

class LevelSelection : public Script {
    MOBTOWN_COMPONENT(LevelSelection, Script)
  public:
    // 0-based index of the chosen level; 0 when the application starts, never saved.
    static int LevelNo;
};

}  // namespace mobtown
