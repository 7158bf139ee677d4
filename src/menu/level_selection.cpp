#include "menu/level_selection.h"

#include "platform/core/describe.h"

namespace mobtown {

MOBTOWN_TYPE(LevelSelection)

int LevelSelection::LevelNo = 0;

void LevelSelection::Describe(Describer<LevelSelection>& d) {
    MOBTOWN_STATIC(d, LevelNo, 0);
}

}  // namespace mobtown
