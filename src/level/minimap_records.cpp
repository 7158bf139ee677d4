/*
 * Lists the fields of both minimap records for the describer, so code that handles a record
 * through its description reaches the cameras and route points by name.
 */
#include "level/minimap_records.h"

#include "platform/core/describe.h"

namespace mobtown {

MOBTOWN_TYPE(MiniMapCameraComponents)

void MiniMapCameraComponents::Describe(Describer<MiniMapCameraComponents>& d) {
    MOBTOWN_FIELD(d, PlayerCarsCamera);
    MOBTOWN_FIELD(d, TpsCharacterCamera);
}

MOBTOWN_TYPE(MiniMapRoutesAssign)

void MiniMapRoutesAssign::Describe(Describer<MiniMapRoutesAssign>& d) {
    MOBTOWN_FIELD(d, PlayerCarTarget);
    MOBTOWN_FIELD(d, LevelDestinationPoints);
    MOBTOWN_FIELD(d, TpsPlayerTransform);
}

}  // namespace mobtown
