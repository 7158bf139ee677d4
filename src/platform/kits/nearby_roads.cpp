/*
 * Lists roads by ground cell, with each road's box grown by the reach, so that Nearest measures a
 * point against the roads of its own cell instead of the whole network. Lay has to come first, and
 * it keeps a pointer, so the network must outlive the layout. LaidFor lets the owner see when to
 * lay again.
 */
#include "platform/kits/nearby_roads.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mobtown {
namespace {
constexpr float kCell = 10;
constexpr float kSlack = 1;  // metres beyond the reach a road's cells go, for rounding
}  // namespace

void NearbyRoads::Lay(const RoadNetwork& network, float reach) {
    network_ = &network;
    roads_ = network.roads.Count();
    origin_ = network.gameObject()->position();
    const float grow = std::fabs(reach) + kSlack;
    std::vector<std::pair<Vec3, Vec3>> boxes;
    Vec3 min{INFINITY, 0, INFINITY}, max{-INFINITY, 0, -INFINITY};
    for (int i = 0; i < roads_; ++i) {
        const Road& r = network.roads.items[i];
        // A road with a bad junction index keeps this inside-out box, which leaves the overall
        // bounds alone. It is still stored, so a box's index stays the road's index.
        Vec3 low{INFINITY, 0, INFINITY}, high{-INFINITY, 0, -INFINITY};
        if (r.from >= 0 && r.to >= 0 && r.from < network.junctions.Count() &&
            r.to < network.junctions.Count())
            for (const Vec3 end : {network.Junction(r.from), network.Junction(r.to)}) {
                low = {std::min(low.x, end.x - grow), 0, std::min(low.z, end.z - grow)};
                high = {std::max(high.x, end.x + grow), 0, std::max(high.z, end.z + grow)};
            }
        boxes.emplace_back(low, high);
        min = {std::min(min.x, low.x), 0, std::min(min.z, low.z)};
        max = {std::max(max.x, high.x), 0, std::max(max.z, high.z)};
    }
    cells_.Lay(min, max, kCell);
    for (size_t i = 0; i < boxes.size(); ++i)
        cells_.InsertArea(static_cast<std::uint32_t>(i), boxes[i].first, boxes[i].second);
}

bool NearbyRoads::LaidFor(const RoadNetwork& network) const {
    return network_ == &network && roads_ == network.roads.Count() &&
           origin_ == network.gameObject()->position();
}

RoadNetwork::OnRoad NearbyRoads::Nearest(Vec3 point) const {
    RoadNetwork::OnRoad best, here;
    best.distance = std::numeric_limits<float>::infinity();
    // Before any Lay the answer has infinite distance.
    if (!network_) return best;
    // As the network's own search: the nearest, and of equally near roads the first.
    cells_.ForEachNear(point, 0, [&](std::uint32_t road) {
        // The search radius is 0 because the boxes already hold the reach. The lower index settles
        // ties, whatever order the cell lists its roads in.
        if (network_->Project(static_cast<int>(road), point, here) &&
            (here.distance < best.distance ||
             (here.distance == best.distance && here.road < best.road)))
            best = here;
    });
    return best;
}

}  // namespace mobtown
