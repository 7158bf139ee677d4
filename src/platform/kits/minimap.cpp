#include "platform/kits/minimap.h"

namespace mobtown {

MOBTOWN_REGISTER(MinimapCamera)

void MinimapCamera::Describe(Describer<MinimapCamera>&) {}

MOBTOWN_REGISTER(MinimapDisplay)

void MinimapDisplay::Describe(Describer<MinimapDisplay>& d) {
    d.Field("shownCamera", &MinimapDisplay::shownCamera);
}

MOBTOWN_REGISTER(RouteDrawer)

void RouteDrawer::Describe(Describer<RouteDrawer>& d) {
    d.Field("start", &RouteDrawer::start);
    d.Field("destination", &RouteDrawer::destination);
}

MOBTOWN_REGISTER(MinimapMarker)

void MinimapMarker::Describe(Describer<MinimapMarker>&) {}

}  // namespace mobtown
