#include "menu/level_selection.h"

namespace mobtown {

MOBTOWN_TYPE(LevelSelection)

int LevelSelection::LevelNo = 0;

void LevelSelection::Describe(Describer<LevelSelection>& d) {
    d.Static("LevelNo", &LevelSelection::LevelNo, 0);
}

}  // namespace mobtown
