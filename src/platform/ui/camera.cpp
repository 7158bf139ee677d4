/*
 * Describes the camera's one setting of its own to the type system.
 */
#include "platform/ui/camera.h"

#include "platform/core/describe.h"

namespace mobtown {

MOBTOWN_TYPE(Camera)

void Camera::Describe(Describer<Camera>& d) {
    MOBTOWN_FIELD(d, farClipPlane);
}

}  // namespace mobtown
