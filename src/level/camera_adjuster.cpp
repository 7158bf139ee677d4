#include "level/camera_adjuster.h"

namespace mobtown {

MOBTOWN_TYPE(CameraAdjuster)

void CameraAdjuster::Describe(Describer<CameraAdjuster>&) {}

}  // namespace mobtown
