#pragma once
// The traffic kit: cars that drive the lanes of the city's road network around the
// player. The spawner keeps up to its number of cars on the road: the first ones join at
// the network's spawn points, later ones on lanes out of the player's sight, and those
// left far behind leave the road. Each car follows its lane, crosses junctions one car
// at a time onto a lane of another road, keeps its distance to what is ahead and stops
// for the player's car, for the player on foot and for walkers on a crosswalk. At a junction with lights a car stops
// at the stop line on red (and on amber when it can stop in time) and goes on green. At
// every junction a car goes in only when its way across crosses no way taken by a car in
// there now and nothing of the player's or anyone on foot stands in it; turning, it sees
// what stands on its curve, whichever way it stands, and stops short of it. Of cars
// waiting whose ways cross, the one that came first goes first (on a tie, the one from
// the lower-numbered road and lane), so cars whose ways do not cross go through together.
// Every car stands under `carsParent`; switching that parent off takes the traffic off
// the road, and nothing brings it back but switching it on again.
#include <utility>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/list.h"
#include "platform/core/object.h"
#include "platform/kits/ground_grid.h"
#include "platform/kits/traffic_signals.h"

namespace mobtown {

class CrowdSpawner;
class RoadNetwork;

// The network as the traffic reads it: how far the roads at each junction reach out from
// it, so cars wait and start outside the junction.
struct TrafficRoads {
    // One road: its ends, its length, where its lanes begin at each end, and each lane's
    // line from the `from` end to the `to` end.
    struct Span {
        Vec3 from, to;
        float length = 0;
        float atFrom = 0, atTo = 0;
        std::vector<std::pair<Vec3, Vec3>> lanes;
    };
    const RoadNetwork* network = nullptr;
    int roads = -1;
    std::vector<Span> spans;
    void Read(const RoadNetwork& on);
};

// A network's traffic: where its cars first join, how many it carries and how fast.
class TrafficNetworkManager : public Behaviour {
    MOBTOWN_COMPONENT(TrafficNetworkManager, Behaviour)
  public:
    List<ObjRef> spawnPoints;
    int maxCars = 24;        // this network's share of the traffic
    float cruiseSpeed = 10;  // m/s on a free road
};

// One traffic car: where it is on the network and how fast it goes.
class TrafficCar : public Component {
    MOBTOWN_COMPONENT(TrafficCar, Component)
  public:
    static constexpr float kLength = 4.5f;
    static constexpr float kWidth = 2.0f;

    // Where a car is on the network.
    struct Where {
        // On a lane: the road, the lane, whether it runs from the road's `from` junction to
        // its `to`, and the metres driven along it from where it starts.
        int road = -1;
        int lane = 0;
        bool forward = true;
        float driven = 0;
        // Crossing a junction, from the end of the lane behind to the start of the next,
        // on a curve that bends round `crossCorner` where the two lanes' lines meet.
        bool crossing = false;
        int junction = -1;
        Vec3 crossFrom, crossCorner, crossTo;
        float crossLength = 0;
        int nextRoad = -1, nextLane = 0;
        bool nextForward = true;
        double arrived = -1;  // the run's time it came to the stop line, while it waits
    };

    float speed = 0;  // m/s
    Where where;
    int serial = 0;  // the order the car was made in: which of the traffic's looks it wears

  private:
    friend class TrafficSpawner;
    Ref<Collider> body_;    // switched off far from the player
    Ref<AudioSource> hum_;  // its engine, pitched to its speed
    // The way it last turned to face, under which pose of its parent, and the angles that
    // gave: while all three hold, turning it again would give the same angles.
    bool turned_ = false;
    Vec3 turnedWay_;
    std::uint64_t turnedUnder_ = 0;
    Vec3 turnedAngles_;
};

class TrafficSpawner : public Script {
    MOBTOWN_COMPONENT(TrafficSpawner, Script)
  public:
    void Update() override;

    // Cars on the road now: 0 while their parent is off.
    int count() const;

    Ref<TrafficNetworkManager> manager;
    ObjRef carsParent;
    int maxCars = 24;
    AudioClip engineSound;  // each car's engine hum, a loop played faster as it goes faster
    ObjRef character;           // the player on foot
    Ref<CrowdSpawner> crowd;    // the walkers on the crosswalks, whom cars wait for
    List<ObjRef> playerCars;    // the player's cars; the active one is in play
    float spawnRadius = 140;    // metres from the player within which cars join
    float hiddenRadius = 45;    // ... but no nearer than this, out of sight
    float despawnRadius = 200;  // cars farther than this leave the road

  private:
    // A car where it stands this frame, read from its place on the network once, and the
    // road and junction it is listed under.
    struct Placed {
        TrafficCar* car;
        Vec3 at, heading;
        int road = -1, junction = -1;
    };

    struct Obstacle {
        Vec3 at;
        Vec3 heading;  // zero for a person
        float halfLength, halfWidth;
        // The player's car: a traffic car is never set down on it, even one caught against
        // it already (a kinematic body set onto it would shove it).
        bool neverOnto = false;
    };

    void Spawn(const TrafficRoads& roads, const TrafficNetworkManager& traffic, Vec3 focus);
    bool Place(const TrafficRoads& roads, int road, int lane, float driven);
    void Drive(const TrafficRoads& roads, std::uint32_t index, float cruise, float dt);
    // Where the player is (the car in play, else the character), and what traffic stops for.
    bool Focus(Vec3& at);
    void CollectObstacles();
    // Straight ahead: the other traffic cars, or only the player's car with `playerOnly`.
    // Exact up to `reach`; beyond it, anything farther than `reach`.
    float Gap(const TrafficCar& car, Vec3 at, Vec3 heading, float reach,
              bool playerOnly = false) const;
    // Along the car's way (its lane, its curve across the junction and the lane after it;
    // straight on past a stop line it has not chosen a way from yet): the player's cars and
    // the people in the road, whichever way they stand. To a few centimetres up to `reach`;
    // beyond it, anything farther.
    float WayGap(const TrafficCar& car, float reach) const;
    // Whether the car's way across its junction and onto the lane after it is clear of the
    // player's cars and the people in the road.
    bool WayAcrossClear(const TrafficCar& car) const;
    // Only the other traffic cars, with `carsOnly`.
    bool Clear(const TrafficCar* self, Vec3 at, Vec3 heading, float margin,
               bool carsOnly = false) const;
    // The player's car that a car standing there would overlap, if any.
    const Obstacle* OntoThePlayer(Vec3 at, Vec3 heading) const;
    // Whether the car waiting at the end of its lane may go into the junction now.
    bool MayEnter(const TrafficCar& car) const;
    bool LightLetsGo(const TrafficCar& car) const;
    // Metres the car may still drive before the stop line it must stop at; huge for none.
    float ToStopLine(const TrafficRoads& roads, const TrafficCar& car) const;
    Lamp LampAhead(const TrafficCar::Where& at) const;
    // `junction` is the one the lane starts at.
    bool LaneStartFree(int road, int lane, int junction, const TrafficCar* self) const;
    // Sets the car's object down at `at`, facing `heading` (zero: as it faces).
    void Pose(TrafficCar& car, Vec3 at, Vec3 heading) const;
    // The neighbours' indexes: where each placed car stands, and the cars on each road and
    // at each junction (waiting at its stop line or crossing it), so a car looks only at
    // those that can be in its way.
    void IndexPlaced();
    void ListPlaced(std::uint32_t index);
    void UnlistPlaced(std::uint32_t index);

    TrafficRoads roads_;
    TrafficSignals* signals_ = nullptr;
    double now_ = 0;  // the run's time this frame
    std::vector<Ref<TrafficCar>> cars_;
    std::vector<TrafficCar*> live_;    // the cars of cars_ this frame, each looked up once
    std::vector<Placed> placed_;       // the live cars, kept up to date as each one moves
    std::vector<Obstacle> obstacles_;  // the player's car and the character, this frame
    GroundGrid near_;                              // placed_ by where they stand
    std::vector<std::vector<std::uint32_t>> onRoad_;      // placed_ by their road
    std::vector<std::vector<std::uint32_t>> atJunction_;  // placed_ by their junction
    bool seeded_ = false;              // the spawn points had their cars
    int made_ = 0;                     // cars made, for their names
};

}  // namespace mobtown
