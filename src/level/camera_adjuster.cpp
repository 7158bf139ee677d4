#include "level/camera_adjuster.h"

namespace mobtown {

MOBTOWN_REGISTER(CameraAdjuster)

void CameraAdjuster::Describe(Describer<CameraAdjuster>&) {}

}  // namespace mobtown
