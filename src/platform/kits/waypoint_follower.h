#pragma once
// Moves its object along a chain of waypoints, at a steady speed, while it is enabled.
#include "platform/core/list.h"
#include "platform/core/object.h"

namespace mobtown {

class WaypointFollower : public Script {
    MOBTOWN_COMPONENT(WaypointFollower, Script)
  public:
    void Update() override;

    List<ObjRef> waypoints;  // visited in order; the walk ends at the last one
    float speed = 1;         // units per second of scaled time

  private:
    int next_ = 0;  // the waypoint being walked to; kept while disabled
};

}  // namespace mobtown
