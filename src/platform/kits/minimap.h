#pragma once
// The minimap kit: the cameras that look down on the city, the display that shows one of
// them, the route drawn on it and the markers of what it shows.
#include "platform/core/object.h"

namespace mobtown {

// A camera above the city that the minimap display can show.
class MinimapCamera : public Behaviour {
    MOBTOWN_COMPONENT(MinimapCamera, Behaviour)
};

// The minimap on screen: the view of one minimap camera.
class MinimapDisplay : public Behaviour {
    MOBTOWN_COMPONENT(MinimapDisplay, Behaviour)
  public:
    Ref<MinimapCamera> shownCamera;
};

// The route line on the minimap, from one point of the city to another.
class RouteDrawer : public Behaviour {
    MOBTOWN_COMPONENT(RouteDrawer, Behaviour)
  public:
    ObjRef start;
    ObjRef destination;
};

// The icon of an object on the minimap.
class MinimapMarker : public Behaviour {
    MOBTOWN_COMPONENT(MinimapMarker, Behaviour)
};

}  // namespace mobtown
