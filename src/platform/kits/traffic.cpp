#include "platform/kits/traffic.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "platform/device/random.h"
#include "platform/kits/crowd.h"
#include "platform/kits/ground_plane.h"
#include "platform/kits/play_hold.h"
#include "platform/kits/road_network.h"
#include "platform/kits/vehicle.h"
#include "platform/physics/physics.h"

namespace mobtown {
namespace {

constexpr float kStandOff = 3.0f;    // metres kept to what is ahead, bumper to bumper
constexpr float kTimeGap = 1.0f;     // seconds of headway at speed
constexpr float kAcceleration = 3;   // m/s²
constexpr float kBraking = 10;       // m/s²
// Nearer than this (bumper to bumper) to the player's car ahead, a car backs off at this pace.
constexpr float kYieldGap = 1.0f;
constexpr float kYieldPace = 1.5f;  // m/s
constexpr float kSpawnMargin = 6;    // metres clear around a car that joins
constexpr float kLaneStartRoom = 9;  // metres clear at a lane's start before a car turns onto it
constexpr int kSpawnTries = 8;       // lane points tried in a frame
constexpr int kSpawnsPerFrame = 2;
// Only the cars this near the player are solid in the physics world: nothing farther can
// reach the player's car before the next frame, and every solid car moved costs the world
// a re-sort of its contact tree each step.
constexpr float kSolidRadius = 40;
// The cells of the neighbour search: about what a car at cruising speed looks ahead.
constexpr float kNeighbourCell = 16;

using ground::Dot;

// On the ground plane: for two unit headings this is the sine of the turn between them, and for an
// offset and a unit heading its size is the distance off to the side. The sign tells the side.
float Cross(Vec3 a, Vec3 b) {
    return a.x * b.z - a.z * b.x;
}

// Points that coincide give the zero vector, which callers test for as "no heading", instead of a
// division by zero.
Vec3 Direction(Vec3 from, Vec3 to) {
    const float length = ground::Distance(from, to);
    return length > 1e-5f ? Vec3{(to.x - from.x) / length, 0, (to.z - from.z) / length} : Vec3{};
}

void SetBacks(const TrafficRoads& roads, int road, float& atFrom, float& atTo) {
    atFrom = roads.spans[road].atFrom;
    atTo = roads.spans[road].atTo;
}

// The metres a car can drive between the two setbacks, so `driven` on a lane runs from 0 to this
// and not to the road's full length.
float LaneLength(const TrafficRoads& roads, int road) {
    const TrafficRoads::Span& span = roads.spans[road];
    return std::max(0.0f, span.length - span.atFrom - span.atTo);
}

// Lanes in one direction. A road with one lane still counts as one each way, which is why the lane
// numbering elsewhere uses at least two.
int HalfLanes(const TrafficRoads& roads, int road) {
    return std::max(roads.network->roads[road].lanes / 2, 1);
}

// The `kerb`-th lane (0 next to the kerb) of a road's way from `from` (forward) or back.
int LaneOf(const TrafficRoads& roads, int road, bool forward, int kerb) {
    // On a road of 4 lanes the kerb lanes are 0 forward and 3 back, the inner ones 1 and 2.
    // Clamping lets a car from the second lane of a wide road join a narrower one in the lane it
    // has.
    kerb = std::clamp(kerb, 0, HalfLanes(roads, road) - 1);
    return forward ? kerb : std::max(roads.network->roads[road].lanes, 2) - 1 - kerb;
}

// The inverse of LaneOf: it turns a lane number back into a count from the kerb, so that a car can
// keep its place across roads of different widths.
int KerbIndex(const TrafficRoads& roads, int road, bool forward, int lane) {
    return forward ? lane : std::max(roads.network->roads[road].lanes, 2) - 1 - lane;
}

// `driven` counts from the car's own starting setback, while lanes are stored from the road's
// `from` end, so the way back is mirrored: on a road of 100 m with atTo 8, a car 12 m along its
// way back is at 100 - 8 - 12 = 80 m.
Vec3 LanePosition(const TrafficRoads& roads, int road, int lane, bool forward, float driven) {
    const TrafficRoads::Span& span = roads.spans[road];
    if (span.lanes.empty() || span.length <= 0) return span.from;
    const auto& [start, end] =
        span.lanes[std::clamp(lane, 0, static_cast<int>(span.lanes.size()) - 1)];
    const float along = forward ? span.atFrom + driven : span.length - span.atTo - driven;
    return start + (end - start) * std::clamp(along / span.length, 0.0f, 1.0f);
}

Vec3 RoadHeading(const TrafficRoads& roads, int road, bool forward) {
    const TrafficRoads::Span& span = roads.spans[road];
    return forward ? Direction(span.from, span.to) : Direction(span.to, span.from);
}

// The curve across a junction at a share `t` of the way.
Vec3 Curve(const TrafficCar::Where& at, float t) {
    // A quadratic Bézier curve: it starts at crossFrom, ends at crossTo and is drawn towards
    // crossCorner without touching it, unless the three lie in a line.
    const float u = 1 - t;
    return at.crossFrom * (u * u) + at.crossCorner * (2 * u * t) + at.crossTo * (t * t);
}

// Lays the curve from the lane behind onto the next one: it bends round the point where
// the two lanes' lines meet, so a turning car keeps to its own side; side by side
// (straight on, or turning back) it runs straight across.
void LayCrossing(TrafficCar::Where& at, Vec3 from, Vec3 inHeading, Vec3 to, Vec3 outHeading) {
    at.crossFrom = from;
    at.crossTo = to;
    // With the middle as its corner the curve is a straight line, which is what stays in place
    // when no usable corner is found below.
    at.crossCorner = from + (to - from) * 0.5f;
    const float turn = Cross(inHeading, outHeading);
    if (std::fabs(turn) > 0.2f) {
        // `a` is how far to drive along the old heading to reach the new lane's line. Going +z
        // from (0, 0) to a lane that runs +x from (4, 6), it is -6 / -1 = 6, so the corner is (0,
        // 6). Near-parallel headings are kept out above, as the division would throw the corner
        // far away.
        const float a = Cross(to - from, outHeading) / turn;
        const Vec3 corner = from + inHeading * a;
        // The corner must lie ahead of the old lane's end and before the new lane's start;
        // otherwise the curve would double back on itself.
        if (a > 0 && Dot(to - corner, outHeading) > 0) at.crossCorner = corner;
    }
    at.crossLength = 0;
    Vec3 last = from;
    // Eight chords stand in for the curve's length. It only has to turn metres driven into a share
    // of the way, so a close measure will do.
    for (int i = 1; i <= 8; ++i) {
        const Vec3 next = Curve(at, static_cast<float>(i) / 8);
        at.crossLength += ground::Distance(last, next);
        last = next;
    }
}

// A crossing without length counts as finished, which avoids dividing by zero.
float CrossShare(const TrafficCar::Where& at) {
    return at.crossLength > 0 ? std::min(at.driven / at.crossLength, 1.0f) : 1;
}

// Whether the way across that `a` is about to take comes within a car's width of the part
// of `b`'s way still ahead of it (all of it when `b` waits at its stop line).
bool WaysCross(const TrafficCar::Where& a, const TrafficCar::Where& b) {
    constexpr int kSamples = 8;
    constexpr float kApart = TrafficCar::kWidth + 1.0f;
    const float from = b.crossing ? CrossShare(b) : 0;
    Vec3 ours[kSamples + 1];
    for (int i = 0; i <= kSamples; ++i) ours[i] = Curve(a, static_cast<float>(i) / kSamples);
    for (int j = 0; j <= kSamples; ++j) {
        const Vec3 theirs = Curve(b, from + (1 - from) * static_cast<float>(j) / kSamples);
        for (const Vec3& point : ours)
            if (ground::DistanceSquared(point, theirs) < kApart * kApart) return true;
    }
    return false;
}

// The fixed order of cars waiting at one junction whose ways cross: the first come goes
// first; on a tie, the one from the lower-numbered road, then lane.
bool GoesBefore(const TrafficCar::Where& a, const TrafficCar::Where& b) {
    if (a.arrived != b.arrived) return a.arrived < b.arrived;
    if (a.road != b.road) return a.road < b.road;
    return a.lane < b.lane;
}

Vec3 Heading(const TrafficRoads& roads, const TrafficCar::Where& at) {
    if (!at.crossing) return RoadHeading(roads, at.road, at.forward);
    const float t = CrossShare(at);
    // The direction of the curve's tangent at t; its length does not matter, since Direction
    // scales it to one. Where it vanishes, the straight line across serves instead.
    const Vec3 along =
        (at.crossCorner - at.crossFrom) * (1 - t) + (at.crossTo - at.crossCorner) * t;
    const Vec3 heading = Direction({}, along);
    return heading == Vec3{} ? Direction(at.crossFrom, at.crossTo) : heading;
}

Vec3 Position(const TrafficRoads& roads, const TrafficCar::Where& at) {
    if (!at.crossing) return LanePosition(roads, at.road, at.lane, at.forward, at.driven);
    return Curve(at, CrossShare(at));
}

// Where a car at `at` stands once it has driven `metres` on along its way, and which way it
// faces there; past a stop line it has not chosen a way from, straight on.
void AlongTheWay(const TrafficRoads& roads, TrafficCar::Where ahead, float metres, Vec3& position,
                 Vec3& heading) {
    if (!ahead.crossing) {
        const float lane = LaneLength(roads, ahead.road);
        if (ahead.driven + metres <= lane || ahead.junction < 0) {
            const float past = std::max(0.0f, ahead.driven + metres - lane);
            ahead.driven = std::min(ahead.driven + metres, lane);
            heading = Heading(roads, ahead);
            position = Position(roads, ahead) + heading * past;
            return;
        }
        metres -= lane - ahead.driven;
        ahead.crossing = true;
        ahead.driven = 0;
    }
    if (ahead.driven + metres <= ahead.crossLength) {
        ahead.driven += metres;
    } else {
        metres -= ahead.crossLength - ahead.driven;
        ahead.crossing = false;
        ahead.road = ahead.nextRoad;
        ahead.lane = ahead.nextLane;
        ahead.forward = ahead.nextForward;
        ahead.driven = std::min(metres, LaneLength(roads, ahead.road));
    }
    heading = Heading(roads, ahead);
    position = Position(roads, ahead);
}

// Picks the way on from the junction at the end of the car's lane: another road there at
// random, or back the way it came at a dead end.
void ChooseNext(const TrafficRoads& roads, TrafficCar::Where& at, Random& random) {
    const RoadNetwork& network = *roads.network;
    const Road& current = network.roads[at.road];
    const int junction = at.forward ? current.to : current.from;
    int ways = 0;
    for (int i = 0; i < network.roads.Count(); ++i) {
        const Road& r = network.roads.items[i];
        ways += i != at.road && (r.from == junction || r.to == junction);
    }
    at.junction = junction;
    at.nextRoad = at.road;
    at.nextForward = !at.forward;
    for (int i = 0, pick = random.Range(0, ways); i < network.roads.Count() && ways > 0; ++i) {
        const Road& r = network.roads.items[i];
        if (i == at.road || (r.from != junction && r.to != junction) || pick-- > 0) continue;
        at.nextRoad = i;
        at.nextForward = r.from == junction;
        break;
    }
    at.nextLane =
        LaneOf(roads, at.nextRoad, at.nextForward, KerbIndex(roads, at.road, at.forward, at.lane));
}

// The lane number alone settles the direction: the lower half runs from the road's `from` end, the
// rest run back.
TrafficCar::Where OnLane(const TrafficRoads& roads, int road, int lane, float driven) {
    TrafficCar::Where where;
    where.road = road;
    where.lane = lane;
    where.forward = lane < HalfLanes(roads, road);
    where.driven = driven;
    return where;
}

}  // namespace

void TrafficRoads::Read(const RoadNetwork& on) {
    network = &on;
    roads = on.roads.Count();
    // Half the widest road at each junction: lanes begin clear of it.
    std::vector<float> reach(on.junctions.Count(), 0);
    for (const Road& r : on.roads)
        for (int end : {r.from, r.to})
            if (end >= 0 && end < static_cast<int>(reach.size()))
                reach[end] = std::max(reach[end], r.width / 2);
    // Half a car plus half a metre, so that the front bumper of a car waiting at its lane's end
    // stays out of the crossing road.
    const float clear = TrafficCar::kLength / 2 + 0.5f;
    spans.assign(roads, {});
    for (int i = 0; i < roads; ++i) {
        const Road& r = on.roads.items[i];
        Span& span = spans[i];
        // A road with an end that is no junction keeps its entry without lanes, so that spans
        // still share the network's road indices.
        if (r.from < 0 || r.to < 0 || r.from >= on.junctions.Count() ||
            r.to >= on.junctions.Count())
            continue;
        span.from = on.Junction(r.from);
        span.to = on.Junction(r.to);
        span.length = on.Length(i);
        span.atFrom = reach[r.from] + clear;
        span.atTo = reach[r.to] + clear;
        // On a short road the setbacks shrink in proportion and leave a tenth to drive on. For 20
        // m with setbacks of 12 and 12, the share is 18 / 24 = 0.75, so each becomes 9 and 2 m
        // remain.
        const float room = span.length * 0.9f;
        if (span.atFrom + span.atTo > room) {
            const float share = room / (span.atFrom + span.atTo);
            span.atFrom *= share;
            span.atTo *= share;
        }
        for (int lane = 0; lane < std::max(r.lanes, 2); ++lane)
            span.lanes.emplace_back(on.LanePoint(i, lane, 0), on.LanePoint(i, lane, span.length));
    }
}

MOBTOWN_TYPE(TrafficNetworkManager)

void TrafficNetworkManager::Describe(Describer<TrafficNetworkManager>& d) {
    MOBTOWN_FIELD(d, spawnPoints);
    MOBTOWN_FIELD_IN_RANGE(d, maxCars, 0, 1000);
    MOBTOWN_FIELD(d, cruiseSpeed);
}

MOBTOWN_TYPE(TrafficCar)

void TrafficCar::Describe(Describer<TrafficCar>& d) {
    d.ReadOnly("speed", [](const TrafficCar& c) { return c.speed; });
}

MOBTOWN_TYPE(TrafficSpawner)

void TrafficSpawner::Describe(Describer<TrafficSpawner>& d) {
    MOBTOWN_FIELD(d, manager);
    MOBTOWN_FIELD(d, carsParent);
    MOBTOWN_FIELD_IN_RANGE(d, maxCars, 0, 1000);
    MOBTOWN_FIELD(d, engineSound);
    MOBTOWN_FIELD(d, character);
    MOBTOWN_FIELD(d, crowd);
    MOBTOWN_FIELD(d, playerCars);
    MOBTOWN_FIELD(d, spawnRadius);
    MOBTOWN_FIELD(d, hiddenRadius);
    MOBTOWN_FIELD(d, despawnRadius);
    d.ReadOnly("count", [](const TrafficSpawner& s) { return s.count(); });
}

int TrafficSpawner::count() const {
    const GameObject* parent = carsParent.get();
    // Cars under a switched-off parent are still kept, but they are not on the road and so count
    // as none.
    if (!parent || !parent->activeInHierarchy()) return 0;
    return static_cast<int>(std::count_if(cars_.begin(), cars_.end(),
                                          [](const Ref<TrafficCar>& car) { return bool(car); }));
}

void TrafficSpawner::Update() {
    const TrafficNetworkManager* traffic = manager.get();
    if (!traffic) return;
    const RoadNetwork* network = RoadNetwork::Active(gameObject()->engine());
    if (!network || network->roads.Count() == 0) return;
    if (!carsParent)
        carsParent = gameObject()->engine().CreateObject(gameObject()->name() + " Cars");
    GameObject* parent = carsParent.get();
    if (!parent || !parent->activeInHierarchy()) return;  // the traffic is off the road
    if (roads_.network != network || roads_.roads != network->roads.Count()) {
        // Another network: the cars of the old one have no lanes here.
        if (roads_.network)
            for (const Ref<TrafficCar>& car : cars_)
                car.With([&](TrafficCar& c) { gameObject()->engine().Destroy(c.gameObject()); });
        cars_.clear();
        placed_.clear();
        roads_.Read(*network);
        onRoad_.assign(roads_.roads, {});
        atJunction_.assign(network->junctions.Count(), {});
        Vec3 min{INFINITY, 0, INFINITY}, max{-INFINITY, 0, -INFINITY};
        for (const TrafficRoads::Span& span : roads_.spans)
            for (const Vec3& end : {span.from, span.to}) {
                min = {std::min(min.x, end.x), 0, std::min(min.z, end.z)};
                max = {std::max(max.x, end.x), 0, std::max(max.z, end.z)};
            }
        near_.Lay(min, max, kNeighbourCell);
    }

    signals_ = &gameObject()->engine().GetSystem<TrafficSignals>();
    now_ = Time::time();
    Vec3 focus;
    const bool watched = Focus(focus);
    CollectObstacles();
    live_.clear();
    size_t kept = 0;  // the cars still on the road close up in their order
    for (size_t i = 0; i < cars_.size(); ++i) {
        TrafficCar* car = cars_[i].get();
        if (car && watched &&
            ground::Distance(car->gameObject()->position(), focus) > despawnRadius) {
            gameObject()->engine().Destroy(car->gameObject());
            car = nullptr;
        }
        if (!car) continue;
        live_.push_back(car);
        if (kept != i) cars_[kept] = std::move(cars_[i]);
        ++kept;
    }
    cars_.resize(kept);
    for (const Placed& car : placed_) {  // every list is made anew
        if (car.road >= 0) onRoad_[car.road].clear();
        if (car.junction >= 0) atJunction_[car.junction].clear();
    }
    placed_.clear();
    for (TrafficCar* car : live_) {
        const Vec3 at = Position(roads_, car->where);
        placed_.push_back({car, at, Heading(roads_, car->where)});
        if (Collider* body = car->body_.get())
            body->SetEnabled(!watched ||
                             ground::DistanceSquared(at, focus) < kSolidRadius * kSolidRadius);
    }
    IndexPlaced();
    if (LevelHeld(*this)) return;  // the player holds the level: no car joins or drives
    Spawn(roads_, *traffic, watched ? focus : gameObject()->position());
    const float dt = Time::deltaTime();
    for (std::uint32_t i = 0; i < placed_.size(); ++i) Drive(roads_, i, traffic->cruiseSpeed, dt);
}

void TrafficSpawner::IndexPlaced() {
    near_.Clear();
    for (std::uint32_t i = 0; i < placed_.size(); ++i) {
        near_.Insert(i, placed_[i].at);
        ListPlaced(i);
    }
}

void TrafficSpawner::ListPlaced(std::uint32_t index) {
    Placed& placed = placed_[index];
    const TrafficCar::Where& where = placed.car->where;
    placed.road = where.road >= 0 && where.road < static_cast<int>(onRoad_.size()) ? where.road : -1;
    placed.junction =
        where.junction >= 0 && where.junction < static_cast<int>(atJunction_.size()) ? where.junction
                                                                                     : -1;
    if (placed.road >= 0) onRoad_[placed.road].push_back(index);
    if (placed.junction >= 0) atJunction_[placed.junction].push_back(index);
}

void TrafficSpawner::UnlistPlaced(std::uint32_t index) {
    Placed& placed = placed_[index];
    if (placed.road >= 0) std::erase(onRoad_[placed.road], index);
    if (placed.junction >= 0) std::erase(atJunction_[placed.junction], index);
    placed.road = placed.junction = -1;
}

// An enabled controller marks the car being driven, and the first such car in the list wins over
// the person on foot. On false, `at` is left unset.
bool TrafficSpawner::Focus(Vec3& at) {
    for (const ObjRef& ref : playerCars) {
        const GameObject* car = ref.get();
        const CarController* controller = car ? car->GetComponent<CarController>() : nullptr;
        if (car && car->activeInHierarchy() && controller && controller->enabled()) {
            at = car->position();
            return true;
        }
    }
    const GameObject* person = character.get();
    if (!person || !person->activeInHierarchy()) return false;
    at = person->position();
    return true;
}

// The cars of the player that are out, and the player on foot while no car is driven.
void TrafficSpawner::CollectObstacles() {
    obstacles_.clear();
    bool driving = false;
    for (const ObjRef& ref : playerCars) {
        const GameObject* car = ref.get();
        if (!car || !car->activeInHierarchy()) continue;
        const CarController* controller = car->GetComponent<CarController>();
        driving = driving || (controller && controller->enabled());
        obstacles_.push_back({car->position(), ground::Forward(car->rotation()), 2.4f, 1.1f, true});
    }
    const GameObject* person = character.get();
    if (!driving && person && person->activeInHierarchy())
        obstacles_.push_back({person->position(), Vec3{}, 0.5f, 0.5f});
    if (const CrowdSpawner* walkers = crowd.get())
        for (const Vec3& walker : walkers->crossing())
            obstacles_.push_back({walker, Vec3{}, 0.5f, 0.5f});
}

void TrafficSpawner::Spawn(const TrafficRoads& roads, const TrafficNetworkManager& traffic,
                           Vec3 focus) {
    const RoadNetwork& network = *roads.network;
    const int wanted = std::min(maxCars, traffic.maxCars);
    if (!seeded_) {
        seeded_ = true;
        for (const ObjRef& ref : traffic.spawnPoints) {
            const GameObject* point = ref.get();
            if (!point || static_cast<int>(cars_.size()) >= wanted) continue;
            const RoadNetwork::OnRoad on = network.Nearest(point->position());
            if (on.road < 0) continue;
            const bool forward =
                Dot(ground::Forward(point->rotation()), RoadHeading(roads, on.road, true)) >= 0;
            float atFrom, atTo;
            SetBacks(roads, on.road, atFrom, atTo);
            const float driven =
                forward ? on.along - atFrom : roads.spans[on.road].length - atTo - on.along;
            Place(roads, on.road, LaneOf(roads, on.road, forward, 0),
                  std::clamp(driven, 0.0f, LaneLength(roads, on.road)));
        }
    }
    int made = 0;
    for (int attempt = 0;
         attempt < kSpawnTries && made < kSpawnsPerFrame && static_cast<int>(cars_.size()) < wanted;
         ++attempt) {
        Random& random = engine().random();
        const int road = random.Range(0, network.roads.Count());
        const bool forward = random.Range(0, 2) == 0;
        const int lane = LaneOf(roads, road, forward, random.Range(0, HalfLanes(roads, road)));
        const float driven = random.Range(0.0f, LaneLength(roads, road));
        const float away =
            ground::Distance(LanePosition(roads, road, lane, forward, driven), focus);
        if (away >= hiddenRadius && away <= spawnRadius && Place(roads, road, lane, driven)) ++made;
    }
}

// A new car on a lane, when the spot is clear.
bool TrafficSpawner::Place(const TrafficRoads& roads, int road, int lane, float driven) {
    const TrafficCar::Where where = OnLane(roads, road, lane, driven);
    if (!Clear(nullptr, Position(roads, where), Heading(roads, where), kSpawnMargin)) return false;
    Engine& engine = gameObject()->engine();
    GameObject* object =
        engine.CreateObject("Traffic Car " + std::to_string(++made_), carsParent.get());
    if (!object) return false;
    object->SetActive(false);  // the body takes its shape before it joins the world
    auto* car = object->AddComponent<TrafficCar>();
    car->where = where;
    car->serial = made_;
    object->AddComponent<Rigidbody>()->isKinematic = true;
    car->body_ = object->AddComponent<Collider>();
    car->body_.With([](Collider& body) { body.size = {TrafficCar::kWidth, 1.5f, TrafficCar::kLength}; });
    if (!engineSound.empty()) {
        auto* hum = object->AddComponent<AudioSource>();
        car->hum_ = hum;
        hum->clip = engineSound;
        hum->loop = true;
        hum->volume = 0.15f;
        hum->minDistance = 3;
        hum->spatialBlend = 1;
        hum->maxDistance = 50;
    }
    Pose(*car, Position(roads, where), Heading(roads, where));
    object->SetActive(true);
    cars_.emplace_back(car);
    placed_.push_back({car, Position(roads, where), Heading(roads, where)});
    const auto index = static_cast<std::uint32_t>(placed_.size() - 1);
    near_.Insert(index, placed_.back().at);
    ListPlaced(index);
    return true;
}

void TrafficSpawner::Pose(TrafficCar& car, Vec3 at, Vec3 heading) const {
    GameObject& object = *car.gameObject();
    object.SetPosition(at);
    if (heading == Vec3{}) return;
    // Along a straight lane the way it faces comes out the same frame after frame: its
    // angles stand, and working them out again (a turn taken apart into angles) is saved.
    const Vec3 to = at + heading;
    const Vec3 way{to.x - at.x, 0, to.z - at.z};
    const GameObject* parent = object.parent();
    const std::uint64_t under = parent ? parent->poseStamp() : 0;
    if (car.turned_ && SameBits(way, car.turnedWay_) && under == car.turnedUnder_ &&
        SameBits(object.localEulerAngles, car.turnedAngles_))
        return;
    object.SetRotation(ground::Facing(at, to));
    car.turned_ = true;
    car.turnedWay_ = way;
    car.turnedUnder_ = under;
    car.turnedAngles_ = object.localEulerAngles;
}

// Bumper-to-bumper metres to the nearest traffic car in the car's way, straight ahead (only
// the player's car, with `playerOnly`).
float TrafficSpawner::Gap(const TrafficCar& self, Vec3 at, Vec3 heading, float reach,
                          bool playerOnly) const {
    float gap = 1e9f;
    auto consider = [&](Vec3 there, float halfLength, float halfWidth) {
        const Vec3 d{there.x - at.x, 0, there.z - at.z};
        const float ahead = Dot(d, heading);
        const float aside = std::fabs(Cross(d, heading));
        if (ahead <= 0 || aside > TrafficCar::kWidth / 2 + halfWidth + 0.4f) return;
        gap = std::min(gap, ahead - TrafficCar::kLength / 2 - halfLength);
    };
    // A car whose gap is within reach stands within reach and a car's length and width.
    const float near = reach + TrafficCar::kLength + TrafficCar::kWidth + 1;
    if (!playerOnly)
        near_.ForEachNear(at, near, [&](std::uint32_t i) {
            const Placed& other = placed_[i];
            if (other.car == &self) return;
            // Crossing, it minds only the lane it turns onto: the cars waiting at the
            // junction's other lanes wait for it.
            const TrafficCar::Where& w = other.car->where;
            if (self.where.crossing && !w.crossing &&
                (w.road != self.where.nextRoad || w.lane != self.where.nextLane))
                return;
            consider(other.at, TrafficCar::kLength / 2, TrafficCar::kWidth / 2);
        });
    if (playerOnly)
        for (const Obstacle& o : obstacles_)
            if (o.neverOnto) consider(o.at, std::max(o.halfLength, o.halfWidth), o.halfWidth);
    return gap;
}

float TrafficSpawner::WayGap(const TrafficCar& car, float reach) const {
    constexpr float kStep = 0.5f;
    // Kept clear each side: a car that would pass nearer stops short instead.
    constexpr float kAside = 0.4f;
    Vec3 here, heading;
    AlongTheWay(roads_, car.where, 0, here, heading);
    // What stands behind the car's middle is not in its way, nor what cannot be reached.
    const float near = reach + TrafficCar::kLength + TrafficCar::kWidth + 3;
    const auto inReach = [&](const Obstacle& o) {
        return Dot(o.at - here, heading) > 0 && ground::DistanceSquared(o.at, here) < near * near;
    };
    if (std::none_of(obstacles_.begin(), obstacles_.end(), inReach)) return 1e9f;
    const auto blocked = [&](float driven) {
        Vec3 at, facing;
        AlongTheWay(roads_, car.where, driven, at, facing);
        return std::any_of(obstacles_.begin(), obstacles_.end(), [&](const Obstacle& o) {
            return inReach(o) && ground::BoxesOverlap(at, facing, TrafficCar::kLength / 2,
                                                      TrafficCar::kWidth / 2 + kAside, o.at,
                                                      o.heading, o.halfLength, o.halfWidth, 0);
        });
    };
    for (float driven = 0; driven <= reach; driven += kStep) {
        if (!blocked(driven)) continue;
        // Where between the last clear step and this one it meets it, to a few centimetres.
        float clear = std::max(0.0f, driven - kStep);
        for (float span = driven - clear; span > 0.04f; span /= 2)
            if (!blocked(clear + span / 2)) clear += span / 2;
        return driven == 0 ? 0 : clear;
    }
    return 1e9f;
}

bool TrafficSpawner::WayAcrossClear(const TrafficCar& car) const {
    const TrafficCar::Where& at = car.where;
    const float way = (at.crossing ? 0 : LaneLength(roads_, at.road) - at.driven) + at.crossLength +
                      kLaneStartRoom;
    return WayGap(car, way) > way;
}

// Whether a car standing at `at` facing `heading` would touch no other car and nothing of
// the player's, each grown by `margin`.
bool TrafficSpawner::Clear(const TrafficCar* self, Vec3 at, Vec3 heading, float margin,
                           bool carsOnly) const {
    constexpr float hl = TrafficCar::kLength / 2, hw = TrafficCar::kWidth / 2;
    constexpr float kNear = 2 * hl + 1;  // nearer than this the boxes may meet
    bool clear = true;
    near_.ForEachNear(at, kNear + 2 * margin, [&](std::uint32_t i) {
        const Placed& other = placed_[i];
        if (clear && other.car != self &&
            ground::DistanceSquared(at, other.at) < (kNear + 2 * margin) * (kNear + 2 * margin) &&
            ground::BoxesOverlap(at, heading, hl, hw, other.at, other.heading, hl, hw, margin))
            clear = false;
    });
    if (!clear || carsOnly) return clear;
    for (const Obstacle& o : obstacles_)
        if (ground::BoxesOverlap(at, heading, hl, hw, o.at, o.heading, o.halfLength, o.halfWidth,
                                 margin))
            return false;
    return true;
}

const TrafficSpawner::Obstacle* TrafficSpawner::OntoThePlayer(Vec3 at, Vec3 heading) const {
    for (const Obstacle& o : obstacles_)
        if (o.neverOnto && ground::BoxesOverlap(at, heading, TrafficCar::kLength / 2,
                                                TrafficCar::kWidth / 2, o.at, o.heading,
                                                o.halfLength, o.halfWidth, 0))
            return &o;
    return nullptr;
}

Lamp TrafficSpawner::LampAhead(const TrafficCar::Where& at) const {
    if (!signals_ || at.road < 0) return Lamp::None;
    const Road& road = roads_.network->roads[at.road];
    return signals_->LampFor(*roads_.network, at.forward ? road.to : road.from, at.road, now_);
}

// Green lets it go; amber only a car already going too fast to stop at the line.
bool TrafficSpawner::LightLetsGo(const TrafficCar& car) const {
    const Lamp lamp = LampAhead(car.where);
    return lamp == Lamp::None || lamp == Lamp::Green || (lamp == Lamp::Amber && car.speed > 0.5f);
}

float TrafficSpawner::ToStopLine(const TrafficRoads& roads, const TrafficCar& car) const {
    constexpr float kNone = 1e9f;
    const TrafficCar::Where& at = car.where;
    if (at.crossing) return kNone;
    const Lamp lamp = LampAhead(at);
    const float left = LaneLength(roads, at.road) - at.driven;
    // On amber a car stops when it still can at its pace, else it goes on through.
    if (lamp == Lamp::Red || (lamp == Lamp::Amber && left >= car.speed * kTimeGap)) return left;
    return kNone;
}

bool TrafficSpawner::MayEnter(const TrafficCar& car) const {
    const TrafficCar::Where& at = car.where;
    if (at.junction < 0 || at.junction >= static_cast<int>(atJunction_.size())) return false;
    if (!LightLetsGo(car) || !LaneStartFree(at.nextRoad, at.nextLane, at.junction, &car) ||
        !WayAcrossClear(car))
        return false;
    for (std::uint32_t i : atJunction_[at.junction]) {
        const Placed& other = placed_[i];
        const TrafficCar::Where& w = other.car->where;
        if (other.car == &car || w.junction != at.junction) continue;
        if (w.crossing) {
            if (WaysCross(at, w)) return false;
        } else if (GoesBefore(w, at) && LightLetsGo(*other.car) &&
                   LaneStartFree(w.nextRoad, w.nextLane, at.junction, other.car) &&
                   WaysCross(at, w) && WayAcrossClear(*other.car)) {
            return false;  // it waits for the one before it that can go
        }
    }
    return true;
}

// A car crossing onto a lane crosses the junction the lane starts at.
bool TrafficSpawner::LaneStartFree(int road, int lane, int junction, const TrafficCar* self) const {
    if (road < 0 || road >= static_cast<int>(onRoad_.size())) return true;
    for (std::uint32_t i : onRoad_[road]) {
        const TrafficCar::Where& w = placed_[i].car->where;
        if (placed_[i].car != self && !w.crossing && w.road == road && w.lane == lane &&
            w.driven < kLaneStartRoom)
            return false;
    }
    for (std::uint32_t i : atJunction_[junction]) {
        const TrafficCar::Where& w = placed_[i].car->where;
        if (placed_[i].car != self && w.crossing && w.nextRoad == road && w.nextLane == lane)
            return false;
    }
    return true;
}

void TrafficSpawner::Drive(const TrafficRoads& roads, std::uint32_t index, float cruise,
                           float dt) {
    Placed& placed = placed_[index];
    TrafficCar& car = *placed.car;
    TrafficCar::Where& at = car.where;
    if (!(dt > 0) || at.road < 0 || at.road >= roads.roads) return;
    const TrafficCar::Where before = at;
    const Vec3 here = placed.at;
    const Vec3 heading = placed.heading;

    // The speed that keeps its distance to what is ahead.
    const float reach = std::max(cruise, 0.0f) * kTimeGap + kStandOff;
    const float ahead = std::min(Gap(car, here, heading, reach), WayGap(car, reach));
    const float gap = std::min(ahead - kStandOff, ToStopLine(roads, car));
    float wanted = std::clamp(gap / kTimeGap, 0.0f, cruise);
    if (wanted < 0.2f) wanted = 0;  // close enough: it stands
    car.speed = wanted > car.speed ? std::min(wanted, car.speed + kAcceleration * dt)
                                   : std::max(wanted, car.speed - kBraking * dt);
    if (AudioSource* hum = car.hum_.get())
        hum->pitch = 0.6f + car.speed * 0.07f;
    const float step = car.speed * dt;

    bool backing = false;
    if (Gap(car, here, heading, reach, true) < kYieldGap) {
        // The player's car has come nose to nose with it (or backs towards it): it backs
        // off along its way, so that the player always has room to get out.
        backing = true;
        car.speed = 0;
        at.driven = std::max(0.0f, at.driven - kYieldPace * dt);
    } else if (!at.crossing) {
        const float length = LaneLength(roads, at.road);
        if (at.driven + step < length) {
            at.driven += step;
        } else {
            if (at.junction < 0) {
                // At the stop line: it picks its way on and lays its curve across.
                ChooseNext(roads, at, engine().random());
                LayCrossing(at, LanePosition(roads, at.road, at.lane, at.forward, length), heading,
                            LanePosition(roads, at.nextRoad, at.nextLane, at.nextForward, 0),
                            RoadHeading(roads, at.nextRoad, at.nextForward));
                at.arrived = now_;
            }
            if (MayEnter(car)) {
                at.driven = at.driven + step - length;
                at.crossing = true;
                at.arrived = -1;
            } else {
                at.driven = length;  // it waits its turn at the junction
                car.speed = 0;
            }
        }
    } else {
        at.driven += step;
        if (at.driven >= at.crossLength) {
            const float left = at.driven - at.crossLength;
            at.road = at.nextRoad;
            at.lane = at.nextLane;
            at.forward = at.nextForward;
            at.driven = std::min(left, LaneLength(roads, at.road));
            at.crossing = false;
            at.junction = -1;
        }
    }
    // A move that would touch another car or the player's does not happen (unless the car
    // is caught already, when moving is the way out); onto the player's car it never does:
    // the traffic waits for the player, it does not push.
    placed.at = Position(roads, at);
    placed.heading = Heading(roads, at);
    const Obstacle* player = OntoThePlayer(placed.at, placed.heading);
    // Straight on along a lane, away from the player's car at its tail, it drives off.
    if (player && !at.crossing && !before.crossing && Dot(player->at - here, heading) < 0)
        player = nullptr;
    if (player) {
        // Where it would stand the player's car is (it came on, or backs into it): it backs
        // off along its way where that leaves the player's car clear, or straight back from
        // it on a lane; else it stands.
        at = before;
        backing = true;
        car.speed = 0;
        at.driven = std::max(0.0f, at.driven - kYieldPace * dt);
        placed.at = Position(roads, at);
        placed.heading = Heading(roads, at);
        const bool straightBack = !at.crossing && Dot(player->at - here, heading) > 0;
        if (!straightBack && OntoThePlayer(placed.at, placed.heading)) {
            at = before;
            placed.at = here;
            placed.heading = heading;
        }
    }
    // Backing off, it goes only as far as the way behind it is clear of the other cars;
    // the player's car it backs away from leaves its own spot never clear.
    if ((backing && !Clear(&car, placed.at, placed.heading, 0.2f, true)) ||
        (!Clear(&car, placed.at, placed.heading, 0.2f) && Clear(&car, here, heading, 0.2f))) {
        at = before;
        car.speed = 0;
        placed.at = here;
        placed.heading = heading;
    }
    near_.Move(index, here, placed.at);
    if (placed.road != at.road || placed.junction != at.junction) {
        UnlistPlaced(index);
        ListPlaced(index);
    }
    if (placed.at == here && placed.heading == heading) return;  // standing: its pose holds
    Pose(car, placed.at, placed.heading);
}

}  // namespace mobtown
