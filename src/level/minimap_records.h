#pragma once
// The minimap's holders in the level controller's data: which minimap camera follows
// each vehicle and the character, and where the minimap route starts and ends.
#include "platform/core/list.h"
#include "platform/core/type_info.h"
#include "platform/kits/minimap.h"

namespace mobtown {

// Minimap cameras, one per vehicle index, and the one above the on-foot character.
struct MiniMapCameraComponents {
    MOBTOWN_RECORD(MiniMapCameraComponents)

    List<Ref<MinimapCamera>> PlayerCarsCamera;
    Ref<MinimapCamera> TpsCharacterCamera;
};

// Route end points: per vehicle where the walk ends and the drive begins, per level the
// drive's destination, and the character's own point.
struct MiniMapRoutesAssign {
    MOBTOWN_RECORD(MiniMapRoutesAssign)

    List<ObjRef> PlayerCarTarget;
    List<ObjRef> LevelDestinationPoints;
    ObjRef TpsPlayerTransform;
};

}  // namespace mobtown
