/*
 * Answers questions about junctions joined by straight roads: the nearest road, whether a point is
 * on the surface, where a lane runs and the shortest way by road. Junctions are offsets from the
 * object's position, and heights are dropped. Most answers rest on Project, which finds the
 * closest point on one road's middle line; ShortestPath uses Nearest to put both ends on roads,
 * then searches between them. Nearest changes the kept layout and its marks although it is const,
 * so calls on one network must not overlap between threads.
 */
#include "platform/kits/road_network.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <queue>

#include "platform/core/describe.h"
#include "platform/core/engine.h"

namespace mobtown {
namespace {

// Every network switched on, in the order they came on.
std::vector<RoadNetwork*>& Networks() {
    // Made at the first call, so it is ready even for a network that comes on while other statics
    // are still being set up.
    static std::vector<RoadNetwork*> networks;
    return networks;
}

float Apart(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// Whether two lists hold the same values, bit for bit: cheaper to ask than value by value.
template <class T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    // Comparing raw bytes is sound only for types that can be copied as bytes. Differing padding
    // or a zero of the other sign can at worst report a change that is none, which costs a new
    // layout and not a wrong answer. Empty lists skip memcmp, since their data may be null.
    static_assert(std::is_trivially_copyable_v<T>);
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

Vec3 Flat(Vec3 origin, Vec3 junction) {
    const Vec3 at = origin + junction;
    return {at.x, 0, at.z};
}

// Lays each road of the network standing at `origin` into `cells` of `cell` metres, by
// the box round it and `slack` metres past its kerbs; `min` and `max` get the area laid.
void LayRoads(const List<Vec3>& junctions, const List<Road>& roads, Vec3 origin, float cell,
              float slack, GroundGrid& cells, Vec3& min, Vec3& max) {
    struct Box {
        Vec3 min, max;
    };
    std::vector<Box> boxes;
    min = {INFINITY, 0, INFINITY};
    max = {-INFINITY, 0, -INFINITY};
    for (const Road& r : roads) {
        // Starts inside out, and stays so for a road with a bad junction index: it then adds
        // nothing to the bounds but still takes its place, so box i belongs to road i.
        Box box{{INFINITY, 0, INFINITY}, {-INFINITY, 0, -INFINITY}};
        if (r.from >= 0 && r.to >= 0 && r.from < junctions.Count() && r.to < junctions.Count()) {
            // A road 8 metres wide with 1 metre of slack gets 5 metres round both ends. The
            // absolute value keeps a negative width from shrinking the box.
            const float grow = std::fabs(r.width) / 2 + slack;
            for (const Vec3 end : {Flat(origin, junctions.items[r.from]), Flat(origin, junctions.items[r.to])}) {
                box.min = {std::min(box.min.x, end.x - grow), 0, std::min(box.min.z, end.z - grow)};
                box.max = {std::max(box.max.x, end.x + grow), 0, std::max(box.max.z, end.z + grow)};
            }
        }
        boxes.push_back(box);
        min = {std::min(min.x, box.min.x), 0, std::min(min.z, box.min.z)};
        max = {std::max(max.x, box.max.x), 0, std::max(max.z, box.max.z)};
    }
    cells.Lay(min, max, cell);
    for (size_t i = 0; i < boxes.size(); ++i)
        cells.InsertArea(static_cast<std::uint32_t>(i), boxes[i].min, boxes[i].max);
}

}  // namespace

MOBTOWN_TYPE(Road)

void Road::Describe(Describer<Road>& d) {
    MOBTOWN_FIELD(d, from);
    MOBTOWN_FIELD(d, to);
    MOBTOWN_FIELD_IN_RANGE(d, lanes, 2, 64);
    MOBTOWN_FIELD_IN_RANGE(d, width, 0.5f, 200.0f);
}

MOBTOWN_TYPE(RoadNetwork)

void RoadNetwork::Describe(Describer<RoadNetwork>& d) {
    MOBTOWN_FIELD(d, junctions);
    MOBTOWN_FIELD(d, roads);
    d.Faults(&RoadNetwork::Faults);
}

// Takes the pointer out of the shared list, so that Active cannot hand out a destroyed network.
RoadNetwork::~RoadNetwork() {
    auto& networks = Networks();
    networks.erase(std::remove(networks.begin(), networks.end(), this), networks.end());
}

void RoadNetwork::OnEnabledChanged(bool now) {
    auto& networks = Networks();
    // Removed before it is added, so a network is listed at most once, and one switched on again
    // goes to the back.
    networks.erase(std::remove(networks.begin(), networks.end(), this), networks.end());
    if (now) networks.push_back(this);
}

// The list is shared by all engines, so the engine is compared. The network that came on first
// wins, and null means that none is on.
RoadNetwork* RoadNetwork::Active(const Engine& engine) {
    for (RoadNetwork* network : Networks())
        if (&network->gameObject()->engine() == &engine) return network;
    return nullptr;
}

Vec3 RoadNetwork::Junction(int index) const {
    return Flat(gameObject()->position(), junctions[index]);
}

float RoadNetwork::Length(int road) const {
    const Road& r = roads[road];
    return Apart(Junction(r.from), Junction(r.to));
}

// Checks the roads one by one, then whether all junctions hang together. A road with a bad end or
// a loop to itself is reported and left out of the second check; one with bad lanes, width or
// length still joins its junctions.
std::vector<std::string> RoadNetwork::Faults() const {
    std::vector<std::string> faults;
    const int count = junctions.Count();
    std::vector<std::vector<int>> next(count);
    for (int i = 0; i < roads.Count(); ++i) {
        const Road& r = roads.items[i];
        const std::string name = "roads[" + std::to_string(i) + "]";
        if (r.from < 0 || r.from >= count || r.to < 0 || r.to >= count) {
            faults.push_back(name + ": no junction " +
                             std::to_string(r.from < 0 || r.from >= count ? r.from : r.to));
            continue;
        }
        if (r.from == r.to) {
            faults.push_back(name + ": leads from junction " + std::to_string(r.from) +
                             " to itself");
            continue;
        }
        if (r.lanes < 2 || r.lanes % 2 != 0 || r.width <= 0)
            faults.push_back(name + ": a two-way road needs an even number of lanes and a width");
        // Junctions are offsets in the network's own frame, so the length needs no scene.
        const Vec3 a = junctions.items[r.from], b = junctions.items[r.to];
        const double length = std::hypot(double{b.x} - a.x, double{b.z} - a.z);
        // Written as a negation so that a length that is not a number is reported too. The cap at
        // 1e18 keeps llround within a long long when the length is infinite.
        if (!(length <= kLongestRoad))
            faults.push_back(name + ": is " + std::to_string(std::llround(std::min(length, 1e18))) +
                             " m long, more than the " +
                             std::to_string(static_cast<long long>(kLongestRoad)) +
                             " m a road may be");
        next[r.from].push_back(r.to);
        next[r.to].push_back(r.from);
    }
    // With no junctions there is no junction 0 to start from, and marking it would write outside
    // the list.
    if (count == 0) return faults;
    std::vector<bool> reached(count, false);
    std::vector<int> todo{0};
    reached[0] = true;
    while (!todo.empty()) {
        const int at = todo.back();
        todo.pop_back();
        for (int n : next[at]) {
            if (reached[n]) continue;
            // Marked when put on the list rather than when taken off, so a junction that several
            // roads lead to is queued once.
            reached[n] = true;
            todo.push_back(n);
        }
    }
    for (int i = 0; i < count; ++i)
        if (!reached[i])
            faults.push_back("junctions[" + std::to_string(i) +
                             "]: no road leads there from junction 0");
    return faults;
}

// Works with indices straight from the data: a bad junction or a road without length gives false
// and leaves `out` as it was.
bool RoadNetwork::Project(int road, Vec3 origin, Vec3 point, OnRoad& out) const {
    const Road& r = roads.items[road];
    if (r.from < 0 || r.to < 0 || r.from >= junctions.Count() || r.to >= junctions.Count())
        return false;
    const Vec3 a = Flat(origin, junctions.items[r.from]), b = Flat(origin, junctions.items[r.to]);
    const float length = Apart(a, b);
    if (length <= 0) return false;
    const float dx = (b.x - a.x) / length, dz = (b.z - a.z) / length;
    // Held to the road's ends. On a road from (0, 0) to (10, 0), the point (12, 3) gets `along`
    // 10, the end itself, and a distance of about 3.61.
    const float along = std::clamp((point.x - a.x) * dx + (point.z - a.z) * dz, 0.0f, length);
    const Vec3 on{a.x + dx * along, 0, a.z + dz * along};
    out = OnRoad{road, along, on, Apart(point, on)};
    return true;
}

RoadNetwork::Layout& RoadNetwork::Laid(Vec3 origin) const {
    Layout& l = layout_;
    // The junctions and roads are compared with the copies from the last laying, so an edit to
    // either is noticed without anyone announcing it.
    if (l.laid && l.origin == origin && SameBytes(l.junctions, junctions.items) &&
        SameBytes(l.roads, roads.items))
        return l;
    constexpr float kCell = 16;
    constexpr float kSlack = 1;  // metres past the kerbs, far more than any rounding
    LayRoads(junctions, roads, origin, kCell, kSlack, l.cells, l.min, l.max);
    l.laid = true;
    l.origin = origin;
    l.junctions = junctions.items;
    l.roads = roads.items;
    // One mark for each road, all zero, with the count back at 0; the next search becomes 1 and so
    // matches no mark.
    l.seen.assign(roads.items.size(), 0);
    l.search = 0;
    return l;
}

// The roads near the point first, in squares that double in size until the nearest road
// found lies within the square: any road not yet looked at lies outside it, farther off.
// Of roads the same distance away the first in the list is the answer, as it would be
// from looking at every road in turn.
RoadNetwork::OnRoad RoadNetwork::Nearest(Vec3 point) const {
    OnRoad best, here;
    best.distance = std::numeric_limits<float>::infinity();
    if (!std::isfinite(point.x) || !std::isfinite(point.z)) return best;  // near no road
    const Vec3 origin = gameObject()->position();
    Layout& l = Laid(origin);
    if (++l.search == 0) {  // the marks came round: start them again
        std::fill(l.seen.begin(), l.seen.end(), 0);
        l.search = 1;
    }
    const auto look = [&](std::uint32_t road) {
        // A long road lies in many cells and turns up again as the square grows; the mark lets it
        // be measured once a search.
        if (l.seen[road] == l.search) return;
        l.seen[road] = l.search;
        if (Project(static_cast<int>(road), origin, point, here) &&
            (here.distance < best.distance || (here.distance == best.distance && here.road < best.road)))
            best = here;
    };
    // A road found 40 metres off in the first square of 32 does not settle it, as one not yet
    // looked at could be 35 metres away. The next square, of 64, does.
    for (float reach = 32;; reach *= 2) {
        l.cells.ForEachNear(point, reach, look);
        // True once the square covers the whole laid area. With no usable road the bounds are
        // still inside out and this holds at once, so the search ends with no road.
        const bool everything = point.x - reach <= l.min.x && point.x + reach >= l.max.x &&
                                point.z - reach <= l.min.z && point.z + reach >= l.max.z;
        if (best.distance <= reach || everything || std::isinf(reach)) return best;
    }
}

// Goes through the roads in turn without the layout. The kerb itself counts as surface, and as
// distance is taken to the nearest point of the road, the surface is rounded past its ends.
bool RoadNetwork::OnSurface(Vec3 point) const {
    const Vec3 origin = gameObject()->position();
    OnRoad here;
    for (int i = 0; i < roads.Count(); ++i)
        if (Project(i, origin, point, here) && here.distance <= roads.items[i].width / 2) return true;
    return false;
}

bool RoadNetwork::OnSurfaceOf(int road, Vec3 point) const {
    OnRoad here;
    return Project(road, gameObject()->position(), point, here) &&
           here.distance <= roads.items[road].width / 2;
}

void RoadSurfaces::Lay(const RoadNetwork& network) {
    network_ = &network;
    // The cells and this position stay as they are now, while Covers reads the roads from the
    // network itself. A network that moves or changes its roads has to be laid again.
    origin_ = network.gameObject()->position();
    constexpr float kCell = 10;
    constexpr float kSlack = 1;  // metres beyond the kerb a road's cells reach, for rounding
    Vec3 min, max;
    LayRoads(network.junctions, network.roads, origin_, kCell, kSlack, cells_, min, max);
}

bool RoadSurfaces::Covers(Vec3 point) const {
    if (!network_) return false;
    bool covered = false;
    RoadNetwork::OnRoad here;
    cells_.ForEachNear(point, 0, [&](std::uint32_t road) {
        // The point's own cell is enough, as the boxes reach past the kerbs. Once one road covers
        // the point, the rest are not measured.
        covered = covered || (network_->Project(static_cast<int>(road), origin_, point, here) &&
                              here.distance <= network_->roads.items[road].width / 2);
    });
    return covered;
}

Vec3 RoadNetwork::LanePoint(int road, int lane, float along) const {
    const Road& r = roads[road];
    const Vec3 a = Junction(r.from), b = Junction(r.to);
    const float length = Apart(a, b);
    if (length <= 0) return a;
    const float dx = (b.x - a.x) / length, dz = (b.z - a.z) / length;
    const int lanes = std::max(r.lanes, 1);
    // Metres to the right of the middle line, with lane 0 at the right kerb. Width 8 in 4 lanes
    // puts lane 0 at 4 - 2 * 0.5 = 3 and lane 3 at 4 - 2 * 3.5 = -3, on the left.
    const float right = r.width / 2 - r.width / lanes * (std::clamp(lane, 0, lanes - 1) + 0.5f);
    along = std::clamp(along, 0.0f, length);
    // The right hand of the way from `from` to `to`.
    return {a.x + dx * along + dz * right, 0, a.z + dz * along - dx * right};
}

bool RoadNetwork::ShortestPath(Vec3 from, Vec3 to, std::vector<Vec3>& path, float& length) const {
    path.clear();
    length = 0;
    const OnRoad start = Nearest(from), goal = Nearest(to);
    if (start.road < 0 || goal.road < 0) return false;
    // Junctions, then the start and the goal as nodes of their own on their roads.
    const int count = junctions.Count();
    // Numbered after the junctions: with 5 of them the start is 5 and the goal 6.
    const int startNode = count, goalNode = count + 1;
    struct Edge {
        int to;
        float metres;
    };
    std::vector<std::vector<Edge>> next(count + 2);
    const auto link = [&](int a, int b, float metres) {
        next[a].push_back({b, metres});
        next[b].push_back({a, metres});
    };
    for (int i = 0; i < roads.Count(); ++i) {
        const Road& r = roads.items[i];
        if (r.from < 0 || r.to < 0 || r.from >= count || r.to >= count || r.from == r.to) continue;
        link(r.from, r.to, Length(i));
    }
    const auto onRoad = [&](int node, const OnRoad& at) {
        const Road& r = roads.items[at.road];
        // A start 30 metres along a road of 100 is linked to its ends by 30 and 70 metres.
        link(node, r.from, at.along);
        link(node, r.to, Length(at.road) - at.along);
    };
    onRoad(startNode, start);
    onRoad(goalNode, goal);
    // Without this link a way along one road would have to go round by a junction: from 30 to 80
    // on a road of 100 would come to 90 metres instead of 50.
    if (start.road == goal.road) link(startNode, goalNode, std::fabs(goal.along - start.along));
    const auto where = [&](int node) {
        return node == startNode ? start.point : node == goalNode ? goal.point : Junction(node);
    };

    // A*: the straight distance to the goal never overestimates the road distance.
    std::vector<float> best(count + 2, std::numeric_limits<float>::infinity());
    std::vector<int> cameFrom(count + 2, -1);
    using Entry = std::pair<float, int>;  // estimated total, node
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    best[startNode] = 0;
    open.push({Apart(start.point, goal.point), startNode});
    while (!open.empty()) {
        const auto [estimate, node] = open.top();
        open.pop();
        if (node == goalNode) break;
        // The entry's own cost is got back by taking off the straight distance. If it is above the
        // best now known, a cheaper entry has replaced it. The small allowance keeps rounding from
        // dropping a good entry.
        if (estimate - Apart(where(node), goal.point) > best[node] + 1e-3f) continue;  // stale
        for (const Edge& e : next[node]) {
            const float metres = best[node] + e.metres;
            if (metres >= best[e.to]) continue;
            best[e.to] = metres;
            cameFrom[e.to] = node;
            open.push({metres + Apart(where(e.to), goal.point), e.to});
        }
    }
    // The goal starts without a predecessor, so one still missing means the search ran dry before
    // reaching it.
    if (cameFrom[goalNode] < 0) return false;
    std::vector<Vec3> turns;
    for (int node = goalNode; node != -1; node = cameFrom[node]) turns.push_back(where(node));
    std::reverse(turns.begin(), turns.end());
    // The real ends go round the points on the roads, at height 0. When `from` already lies on a
    // middle line, the first two points coincide.
    path.push_back({from.x, 0, from.z});
    path.insert(path.end(), turns.begin(), turns.end());
    path.push_back({to.x, 0, to.z});
    // Counts the stretches to and from the road as well: 5 metres to it, 120 along it and 3 off it
    // make 128.
    length = start.distance + best[goalNode] + goal.distance;
    return true;
}

}  // namespace mobtown
