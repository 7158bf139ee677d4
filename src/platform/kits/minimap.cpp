#include "platform/kits/minimap.h"

namespace mobtown {

MOBTOWN_TYPE(MinimapCamera)

void MinimapCamera::Describe(Describer<MinimapCamera>&) {}

MOBTOWN_TYPE(MinimapDisplay)

void MinimapDisplay::Describe(Describer<MinimapDisplay>& d) {
    d.Field("shownCamera", &MinimapDisplay::shownCamera);
}

MOBTOWN_TYPE(RouteDrawer)

void RouteDrawer::Describe(Describer<RouteDrawer>& d) {
    d.Field("start", &RouteDrawer::start);
    d.Field("destination", &RouteDrawer::destination);
}

MOBTOWN_TYPE(MinimapMarker)

void MinimapMarker::Describe(Describer<MinimapMarker>&) {}

}  // namespace mobtown
