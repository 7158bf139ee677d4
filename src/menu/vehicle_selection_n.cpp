#include "menu/vehicle_selection_n.h"

#include "platform/core/describe.h"

namespace mobtown {

int VehicleSelectionN::_index = 0;

MOBTOWN_TYPE(VehicleSelectionN)

void VehicleSelectionN::Describe(Describer<VehicleSelectionN>& d) {
    MOBTOWN_STATIC(d, _index, 0);
}

}  // namespace mobtown
