/*
 * Defines the component's type with an empty description.
 */
#include "level/camera_adjuster.h"

#include "platform/core/describe.h"

namespace mobtown {

MOBTOWN_TYPE(CameraAdjuster)

void CameraAdjuster::Describe(Describer<CameraAdjuster>&) {}

}  // namespace mobtown
