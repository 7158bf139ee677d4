/*
 * Registers the light's sprite reference, through which the wheel swaps images.
 */
#include "wheel/dot_light.h"

#include "platform/core/describe.h"

namespace mobtown {

MOBTOWN_TYPE(DotLight)

void DotLight::Describe(Describer<DotLight>& d) {
    MOBTOWN_FIELD(d, spRend);
}

}  // namespace mobtown
