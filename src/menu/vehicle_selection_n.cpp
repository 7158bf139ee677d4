#include "menu/vehicle_selection_n.h"

namespace mobtown {

int VehicleSelectionN::_index = 0;

MOBTOWN_TYPE(VehicleSelectionN)

void VehicleSelectionN::Describe(Describer<VehicleSelectionN>& d) {
    d.Static("_index", &VehicleSelectionN::_index, 0);
}

}  // namespace mobtown
