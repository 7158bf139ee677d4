#pragma once
// The minimap kit: the cameras that look down on the city, the display that shows one of
// them, the route drawn on it and the markers of what it shows.
#include "platform/core/list.h"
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

// The route line on the minimap: the shortest way along the city's roads from `start` to
// `destination` (straight across when the city has no roads), found again whenever
// either end has moved more than `recomputeDistance` metres from where it was then.
class RouteDrawer : public Script {
    MOBTOWN_COMPONENT(RouteDrawer, Script)
  public:
    ObjRef start;
    ObjRef destination;
    float recomputeDistance = 10;

    // The route's turning points on the ground, from start to destination, and its metres.
    const List<Vec3>& path() const { return path_; }
    float length() const { return length_; }
    // Finds the route now.
    void Recompute();

    void OnEnable() override;
    void Update() override;

  private:
    List<Vec3> path_;
    float length_ = 0;
    ObjRef foundStart_, foundDestination_;
    Vec3 startAt_, destinationAt_;
    const void* network_ = nullptr;
    bool found_ = false;
};

// The icon of an object on the minimap.
class MinimapMarker : public Behaviour {
    MOBTOWN_COMPONENT(MinimapMarker, Behaviour)
};

}  // namespace mobtown
