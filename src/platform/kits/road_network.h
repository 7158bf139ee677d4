#pragma once
// The city's roads: junctions on the ground plane and the two-way roads between them.
// Each road carries `lanes` lanes in all, half of them each way, traffic keeping to the
// right; `width` is kerb to kerb. The network answers where the nearest road is, whether
// a point lies on a road, where a lane runs, and the shortest way along the roads from
// one point to another (A* over the junctions). Junctions are given in the network
// object's frame of position (it is not turned).
#include <vector>

#include "platform/core/list.h"
#include "platform/core/object.h"
#include "platform/kits/ground_grid.h"

namespace mobtown {

struct Road {
    MOBTOWN_RECORD(Road)
    int from = 0;
    int to = 0;
    int lanes = 2;
    float width = 8;
};

class RoadNetwork : public Behaviour {
    MOBTOWN_COMPONENT(RoadNetwork, Behaviour)
  public:
    // Metres; a longer road is a fault (a city is a few kilometres across).
    static constexpr double kLongestRoad = 100'000;

    List<Vec3> junctions;
    List<Road> roads;

    // A network is forgotten when it goes, also from a run that crashed and sent no last
    // messages.
    ~RoadNetwork() override;

    // The network of the city in play: the first one switched on, null when none is.
    static RoadNetwork* Active(const Engine& engine);

    Vec3 Junction(int index) const;
    // Why the roads do not make one network (a road to a missing junction, a road from a
    // junction to itself, a road longer than a city, a part cut off from the rest); empty
    // when they do. Scene data with any of these does not load.
    std::vector<std::string> Faults() const;

    // A point on a road: which road, how many metres from its `from` junction, where.
    struct OnRoad {
        int road = -1;
        float along = 0;
        Vec3 point;
        float distance = 0;  // from the point asked about, on the ground
    };
    OnRoad Nearest(Vec3 point) const;
    // Whether a ground point lies on a road, kerb to kerb (junctions included).
    bool OnSurface(Vec3 point) const;
    // ... on road `road`.
    bool OnSurfaceOf(int road, Vec3 point) const;
    // The middle of a lane, `along` metres from the road's `from` junction. Lanes are
    // numbered across the road from the right-hand kerb as seen going from `from` to `to`:
    // the first half run that way, the others back.
    Vec3 LanePoint(int road, int lane, float along) const;
    float Length(int road) const;

    // The shortest way along the roads from `from` to `to`: the two points, the nearest
    // road points to them, and the junctions between, in order. False, with `path`
    // empty, when there are no roads or none joins them.
    bool ShortestPath(Vec3 from, Vec3 to, std::vector<Vec3>& path, float& length) const;

  protected:
    void OnEnabledChanged(bool now) override;

  private:
    friend class RoadSurfaces;
    // `point` seen from road `road`: its nearest point there; false for a broken road.
    // `origin` is where the network stands.
    bool Project(int road, Vec3 origin, Vec3 point, OnRoad& out) const;

    // The roads laid out by cell for Nearest, with the place, junctions and roads they
    // were laid from: a change to any of them lays them again.
    struct Layout {
        bool laid = false;
        Vec3 origin;
        std::vector<Vec3> junctions;
        std::vector<Road> roads;
        Vec3 min, max;  // the laid-out area
        GroundGrid cells;
        std::vector<std::uint32_t> seen;  // the search that last looked at each road
        std::uint32_t search = 0;
    };
    Layout& Laid(Vec3 origin) const;
    mutable Layout layout_;
};

// The surfaces of a network's roads laid out by cell as they lie now, for asking of many
// points whether they are on a road: the network's own answer, from the few roads near
// each point rather than from every road.
class RoadSurfaces {
  public:
    void Lay(const RoadNetwork& network);
    bool Covers(Vec3 point) const;

  private:
    const RoadNetwork* network_ = nullptr;
    Vec3 origin_;  // where the network stood
    GroundGrid cells_;
};

}  // namespace mobtown
