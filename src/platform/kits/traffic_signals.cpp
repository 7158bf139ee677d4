/*
 * Works out which junctions of a road network have lights, what a lamp shows at a given time and
 * where cars stop for it. Read turns the roads into tables per junction and per road, and the
 * queries refill them when asked about another network or a changed road count. No lamp state is
 * kept: it is computed from the time passed in, so equal times give equal lamps.
 */
#include "platform/kits/traffic_signals.h"

#include <algorithm>
#include <cmath>

#include "platform/kits/ground_plane.h"
#include "platform/kits/road_network.h"

namespace mobtown {
namespace {

constexpr int kAvenueLanes = 4;
constexpr float kStopLineBack = 0.5f;  // metres the line stands off the junction's edge
constexpr float kWaveStep = 7;         // seconds between neighbouring junctions' cycles

}  // namespace

void TrafficSignals::Read(const RoadNetwork& network) {
    network_ = &network;
    roads_ = network.roads.Count();
    const int junctions = network.junctions.Count();
    std::vector<int> ways(junctions, 0);
    std::vector<bool> avenue(junctions, false);
    reach_.assign(junctions, 0);
    group_.assign(roads_, 0);
    for (int i = 0; i < roads_; ++i) {
        const Road& r = network.roads.items[i];
        if (r.from < 0 || r.to < 0 || r.from >= junctions || r.to >= junctions) continue;
        const Vec3 d = network.Junction(r.to) - network.Junction(r.from);
        // Roads mainly along x and roads mainly along z form two groups, which LampFor sets half a
        // cycle apart. Their greens stay apart only while green plus amber fits in half a cycle.
        group_[i] = std::fabs(d.x) >= std::fabs(d.z) ? 0 : 1;
        for (int end : {r.from, r.to}) {
            ++ways[end];
            avenue[end] = avenue[end] || r.lanes >= kAvenueLanes;
            reach_[end] = std::max(reach_[end], r.width / 2);
        }
    }
    // -1 marks a junction without lights, which is why Signalled tests for 0 or more.
    offset_.assign(junctions, -1);
    for (int j = 0; j < junctions; ++j)
        if (avenue[j] && ways[j] >= 3) offset_[j] = std::fmod(j * kWaveStep, kCycle);
}

bool TrafficSignals::Signalled(const RoadNetwork& network, int junction) {
    if (network_ != &network || roads_ != network.roads.Count()) Read(network);
    return junction >= 0 && junction < static_cast<int>(offset_.size()) && offset_[junction] >= 0;
}

Lamp TrafficSignals::LampFor(const RoadNetwork& network, int junction, int road, double time) {
    // Signalled must come first: it refreshes the tables and checks the junction before they are
    // indexed.
    if (!Signalled(network, junction) || road < 0 || road >= roads_) return Lamp::None;
    const double t = std::fmod(time + offset_[junction] + group_[road] * (kCycle / 2), kCycle);
    // fmod keeps the sign of a negative time, so one cycle is added to bring it into range.
    const double local = t < 0 ? t + kCycle : t;
    if (local < kGreen) return Lamp::Green;
    if (local < kGreen + kAmber) return Lamp::Amber;
    return Lamp::Red;
}

float TrafficSignals::StopLineReach(const RoadNetwork& network, int junction) {
    if (network_ != &network || roads_ != network.roads.Count()) Read(network);
    if (junction < 0 || junction >= static_cast<int>(reach_.size())) return 0;
    return reach_[junction] + kStopLineBack;
}

TrafficSignals::Ahead TrafficSignals::StopLineAhead(const RoadNetwork& network, Vec3 here,
                                                    Vec3 heading, float within, double time) {
    Ahead ahead;
    const RoadNetwork::OnRoad on = network.Nearest(here);
    if (on.road < 0) return ahead;
    const Road& road = network.roads.items[on.road];
    if (on.distance > road.width / 2 + 1) return ahead;  // off the road
    const Vec3 from = network.Junction(road.from), to = network.Junction(road.to);
    const float length = network.Length(on.road);
    if (!(length > 0)) return ahead;
    const Vec3 along{(to.x - from.x) / length, 0, (to.z - from.z) / length};
    const float facing = ground::Dot(heading, along);
    // With a unit heading, 0.7 allows about 45 degrees either side of the road.
    if (std::fabs(facing) < 0.7f) return ahead;  // across the road: no way of it to follow
    const bool forward = facing > 0;
    const int junction = forward ? road.to : road.from;
    if (!Signalled(network, junction)) return ahead;
    // `along` counts from the `from` end. On a 100 m road at 80 with a reach of 6.5, driving
    // forward leaves 13.5 m, driving back 73.5 m.
    const float metres =
        (forward ? length - on.along : on.along) - StopLineReach(network, junction);
    if (metres < 0 || metres > within) return ahead;  // past the line, or far off
    ahead.metres = metres;
    ahead.junction = junction;
    ahead.lamp = LampFor(network, junction, on.road, time);
    return ahead;
}

}  // namespace mobtown
