#include "platform/kits/minimap.h"

#include "platform/core/describe.h"

namespace mobtown {

MOBTOWN_TYPE(MinimapCamera)

void MinimapCamera::Describe(Describer<MinimapCamera>&) {}

MOBTOWN_TYPE(MinimapDisplay)

void MinimapDisplay::Describe(Describer<MinimapDisplay>& d) {
    MOBTOWN_FIELD(d, shownCamera);
}

MOBTOWN_TYPE(RouteDrawer)

void RouteDrawer::Describe(Describer<RouteDrawer>& d) {
    MOBTOWN_FIELD(d, start);
    MOBTOWN_FIELD(d, destination);
}

MOBTOWN_TYPE(MinimapMarker)

void MinimapMarker::Describe(Describer<MinimapMarker>&) {}

}  // namespace mobtown
