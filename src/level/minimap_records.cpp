#include "level/minimap_records.h"

namespace mobtown {

MOBTOWN_TYPE(MiniMapCameraComponents)

void MiniMapCameraComponents::Describe(Describer<MiniMapCameraComponents>& d) {
    d.Field("PlayerCarsCamera", &MiniMapCameraComponents::PlayerCarsCamera);
    d.Field("TpsCharacterCamera", &MiniMapCameraComponents::TpsCharacterCamera);
}

MOBTOWN_TYPE(MiniMapRoutesAssign)

void MiniMapRoutesAssign::Describe(Describer<MiniMapRoutesAssign>& d) {
    d.Field("PlayerCarTarget", &MiniMapRoutesAssign::PlayerCarTarget);
    d.Field("LevelDestinationPoints", &MiniMapRoutesAssign::LevelDestinationPoints);
    d.Field("TpsPlayerTransform", &MiniMapRoutesAssign::TpsPlayerTransform);
}

}  // namespace mobtown
