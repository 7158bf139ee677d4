#include "platform/ui/camera.h"

namespace mobtown {

MOBTOWN_TYPE(Camera)

void Camera::Describe(Describer<Camera>& d) {
    d.Field("farClipPlane", &Camera::farClipPlane);
}

}  // namespace mobtown
