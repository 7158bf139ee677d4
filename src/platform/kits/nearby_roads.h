#pragma once
// The roads of a network laid out by cell as they lie now, for asking many times a second
// which road a point is on: the network's own nearest road, found among the few roads
// near the point rather than among every road of the city.
#include "platform/kits/ground_grid.h"
#include "platform/kits/road_network.h"

namespace mobtown {

class NearbyRoads {
  public:
    // Every road within `reach` metres of a point will be asked about for it.
    void Lay(const RoadNetwork& network, float reach);
    // Whether the layout is of `network` as it is now: as many roads, in the same place.
    bool LaidFor(const RoadNetwork& network) const;
    // The network's Nearest(point) when that road lies within the reach; otherwise no road
    // (road -1) or one farther than the reach.
    RoadNetwork::OnRoad Nearest(Vec3 point) const;

  private:
    const RoadNetwork* network_ = nullptr;
    int roads_ = -1;
    Vec3 origin_;  // where the network stood when laid
    GroundGrid cells_;
};

}  // namespace mobtown
