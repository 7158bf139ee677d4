/*
 * Keeps a crowd of walkers moving on a graph of legs laid out from the road network. Read builds
 * the graph when the network or its road count changes: corners come first, then pavements and
 * crosswalks, then the links between corners, and last the lists of legs that join. Each frame
 * Update finds the player, drops far walkers, and lets Spawn add some and Scare frighten some,
 * before Walk and Next carry each one along its leg. A walker's place is held as leg, direction
 * and metres walked; Where turns that into a point and Place moves the object there. The positions
 * of walkers on crosswalks and of the traffic's cars are gathered afresh for a frame.
 */
#include "platform/kits/crowd.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "platform/device/random.h"
#include "platform/kits/enemy_ai.h"
#include "platform/kits/ground_plane.h"
#include "platform/kits/nav_grid.h"
#include "platform/kits/road_network.h"
#include "platform/kits/traffic.h"
#include "platform/kits/traffic_signals.h"
#include "platform/kits/vehicle.h"
#include "platform/physics/physics.h"

namespace mobtown {
namespace {

constexpr float kPavement = 1.6f;    // metres from the kerb to a pavement's middle
// Metres from a junction's edge to its crosswalks' middle line: between the junction and
// the cars waiting at its stop lines.
constexpr float kCrosswalkBack = 0.25f;
constexpr float kCornerLink = 4;     // metres more than two corners' reach that still join
constexpr float kCarNearCrossing = 14;  // metres a car keeps walkers off a crosswalk without lights
constexpr float kScaredFor = 6;      // seconds a fright lasts
constexpr float kDownFor = 3;        // seconds a walker a car touched lies on the ground
constexpr float kCarFrightens = 15;  // metres from a car on the pavement that frighten
constexpr float kStepAside = 1.0f;   // metres a walker steps aside from the character at most
constexpr float kPersonalRoom = 1.5f;  // metres from the character at which it steps aside
constexpr float kTurnSine = 0.017f;  // sine of the angle a walker's way turns before it turns to face it
constexpr int kSpawnTries = 8;
// A try can land outside the ring where walkers may join, so both tries and joins are capped.
// Filling an empty crowd of 120 at three a frame takes at least 40 frames.
constexpr int kSpawnsPerFrame = 3;

// The direction of `v` on the ground, with its height dropped. A vector too short to have a
// direction gives Vec3{} instead of a division by nearly zero.
Vec3 Unit(Vec3 v) {
    const float length = std::sqrt(v.x * v.x + v.z * v.z);
    return length > 1e-5f ? Vec3{v.x / length, 0, v.z / length} : Vec3{};
}

// Whether a straight walk stays off every road's surface, looked at every metre or so.
bool OffTheRoads(const RoadSurfaces& roads, Vec3 a, Vec3 b) {
    // A 10.7 m walk is cut into 10 steps and looked at in 11 places, both ends included. At least
    // two steps are taken, so even a very short walk has its middle looked at.
    const int steps = std::max(2, static_cast<int>(ground::Distance(a, b)));
    for (int i = 0; i <= steps; ++i)
        if (roads.Covers(a + (b - a) * (static_cast<float>(i) / steps))) return false;
    return true;
}

// Whether the way `to` turns from `from` by more than the walker shows.
bool Turned(Vec3 from, Vec3 to) {
    // dot² + cross² equals the product of both squared lengths, so the sine is compared without a
    // root and neither vector need be of unit length. From (0, 1) to (0.02, 1) in x and z, cross²
    // is 0.0004 against about 0.00029, which counts as turned; to (0.01, 1) it is 0.0001, which
    // does not. A dot of zero or less covers turns of a right angle and more, whose sine may be
    // small again.
    const float dot = from.x * to.x + from.z * to.z, cross = from.x * to.z - from.z * to.x;
    return dot <= 0 || cross * cross > kTurnSine * kTurnSine * (dot * dot + cross * cross);
}

}  // namespace

MOBTOWN_TYPE(Pedestrian)

void Pedestrian::Describe(Describer<Pedestrian>& d) {
    d.ReadOnly("state", [](const Pedestrian& p) {
        // Indexed by the value of State, so the names must keep the order and number of its
        // enumerators.
        constexpr const char* kNames[] = {"walking", "waiting", "crossing", "fleeing", "fallen"};
        return std::string(kNames[static_cast<int>(p.state_)]);
    });
}

MOBTOWN_TYPE(CrowdSpawner)

void CrowdSpawner::Describe(Describer<CrowdSpawner>& d) {
    MOBTOWN_FIELD(d, peopleParent);
    MOBTOWN_FIELD_IN_RANGE(d, maxPeople, 0, 1000);
    MOBTOWN_FIELD(d, character);
    MOBTOWN_FIELD(d, playerCars);
    MOBTOWN_FIELD(d, traffic);
    MOBTOWN_FIELD(d, spawnRadius);
    MOBTOWN_FIELD(d, hiddenRadius);
    MOBTOWN_FIELD(d, despawnRadius);
    MOBTOWN_FIELD(d, walkSpeed);
    MOBTOWN_FIELD(d, runSpeed);
    MOBTOWN_FIELD(d, earshot);
    d.ReadOnly("count", [](const CrowdSpawner& s) { return s.count(); });
}

// The walkers stay in `people_` while their parent is switched off, so the parent is asked first.
int CrowdSpawner::count() const {
    const GameObject* parent = peopleParent.get();
    if (!parent || !parent->activeInHierarchy()) return 0;
    return static_cast<int>(people_.size());
}

// `people_` holds bare pointers, so a walker has to come off that list before it is gone.
void Pedestrian::OnDestroyed() {
    crowd_.With([&](CrowdSpawner& crowd) { crowd.Left(*this); });
}

// Taking off a walker that is no longer listed does nothing, so Update may remove walkers from the
// list first and destroy them afterwards.
void CrowdSpawner::Left(Pedestrian& person) {
    std::erase(people_, &person);
}

// The pavements along both sides of every road, the links round each corner, and the
// crosswalks over each road's end at a junction of three ways or more.
void CrowdSpawner::Read(const RoadNetwork& network, NavGrid& grid) {
    // Update compares these two with the active network to decide whether the legs must be read
    // again.
    network_ = &network;
    roads_ = network.roads.Count();
    surfaces_.Lay(network);
    legs_.clear();
    pavements_.clear();
    const int junctions = network.junctions.Count();
    std::vector<float> reach(junctions, 0);
    std::vector<int> ways(junctions, 0);
    // A road with an end outside the junction list, or with both ends at one junction, takes no
    // part. Each pass over the roads repeats this test before it uses the ends as indices.
    auto valid = [&](const Road& r) {
        return r.from >= 0 && r.to >= 0 && r.from < junctions && r.to < junctions && r.from != r.to;
    };
    for (const Road& r : network.roads)
        if (valid(r))
            for (int end : {r.from, r.to}) {
                // A junction reaches as far as half its widest road: roads 8 m and 12 m wide give
                // 6 m. Corners on all its roads are set back by that much.
                reach[end] = std::max(reach[end], r.width / 2);
                ++ways[end];
            }
    // A corner: a road's end, on one side. Its place is on the line of the crosswalk.
    struct Corner {
        Vec3 at;
        int junction, road;
        std::vector<int> legs;
    };
    std::vector<Corner> corners;
    // Four slots a road, by end and side. Road 3 at its `to` end has slot 14 for side -1 and slot
    // 15 for side 1. A road left out keeps its slots, with no legs in them.
    auto corner = [&](int road, bool atTo, int side) { return (road * 2 + atTo) * 2 + (side > 0); };
    corners.resize(static_cast<size_t>(roads_) * 4);
    const float middle = kCrosswalkBack;
    for (int i = 0; i < roads_; ++i) {
        const Road& r = network.roads.items[i];
        if (!valid(r)) continue;
        const Vec3 from = network.Junction(r.from), to = network.Junction(r.to);
        const Vec3 along = Unit(to - from);
        const Vec3 right{along.z, 0, -along.x};
        for (int side : {1, -1})
            for (bool atTo : {false, true}) {
                const int j = atTo ? r.to : r.from;
                // For a road 8 m wide running along +z from a junction at the origin with a reach
                // of 4 m, the corner on side 1 lies at x 5.6 and z 4.25.
                const Vec3 base = atTo ? to - along * (reach[j] + middle) : from + along * (reach[j] + middle);
                corners[corner(i, atTo, side)] = {base + right * (side * (r.width / 2 + kPavement)), j, i, {}};
            }
    }
    // Joins two corners with a leg and notes it at both. It may add nothing, so a caller that
    // needs the leg's index has to check that `legs_` grew.
    auto add = [&](int a, int b, Leg leg) {
        leg.a = corners[a].at;
        leg.b = corners[b].at;
        leg.length = ground::Distance(leg.a, leg.b);
        // Leaves out legs under half a metre and those the grid finds no straight walk along,
        // which is how a pavement blocked by something solid drops out.
        if (leg.length < 0.5f || !grid.StraightWalk(leg.a, leg.b)) return;
        const int index = static_cast<int>(legs_.size());
        legs_.push_back(leg);
        corners[a].legs.push_back(index);
        corners[b].legs.push_back(index);
        legs_.back().endA = a;
        legs_.back().endB = b;
    };
    for (int i = 0; i < roads_; ++i) {
        const Road& r = network.roads.items[i];
        if (!valid(r)) continue;
        const float length = network.Length(i);
        for (int side : {1, -1}) {
            // Between junctions that nearly meet, the corners of the two ends would lie almost
            // together or even pass each other. A 9 m road with a reach of 4 m at both ends has
            // 0.5 m left, so it gets no pavement.
            if (length - reach[r.from] - reach[r.to] - 2 * middle < 1) continue;
            const int a = corner(i, false, side), b = corner(i, true, side);
            if (!OffTheRoads(surfaces_, corners[a].at, corners[b].at)) continue;
            const size_t before = legs_.size();
            Leg pavement;
            const Vec3 along = Unit(network.Junction(r.to) - network.Junction(r.from));
            pavement.out = Vec3{along.z, 0, -along.x} * static_cast<float>(side);
            add(a, b, pavement);
            // Only pavements are listed here, so nobody joins the crowd on a crosswalk or a corner
            // link.
            if (legs_.size() > before) pavements_.push_back(static_cast<int>(before));
        }
        for (bool atTo : {false, true}) {
            const int j = atTo ? r.to : r.from;
            if (ways[j] < 3) continue;
            Leg crosswalk;
            crosswalk.crosswalk = true;
            crosswalk.road = i;
            crosswalk.junction = j;
            add(corner(i, atTo, 1), corner(i, atTo, -1), crosswalk);
        }
    }
    // Round the corners: two corners of one junction that a walk off the roads joins.
    for (size_t a = 0; a < corners.size(); ++a)
        for (size_t b = a + 1; b < corners.size(); ++b) {
            const Corner &ca = corners[a], &cb = corners[b];
            // Two corners of the same road are left to its own pavements and crosswalks. A corner
            // with no legs so far leads nowhere, so this pass has to come after the pavements and
            // crosswalks are in.
            if (ca.road == cb.road || ca.junction != cb.junction || ca.legs.empty() || cb.legs.empty())
                continue;
            // With a reach of 4 m, corners up to 2 * 4.25 + 4 = 12.5 m apart may be joined.
            const float most = 2 * (reach[ca.junction] + middle) + kCornerLink;
            if (ground::Distance(ca.at, cb.at) > most || !OffTheRoads(surfaces_, ca.at, cb.at)) continue;
            add(static_cast<int>(a), static_cast<int>(b), Leg{});
        }
    // Done once all legs exist, as a leg added later would be missing from its neighbours' lists.
    // A leg does not list itself, so a dead end has an empty list and Next turns the walker round.
    for (size_t i = 0; i < legs_.size(); ++i) {
        for (int other : corners[legs_[i].endA].legs)
            if (other != static_cast<int>(i)) legs_[i].atA.push_back(other);
        for (int other : corners[legs_[i].endB].legs)
            if (other != static_cast<int>(i)) legs_[i].atB.push_back(other);
    }
}

bool Pedestrian::OnCrosswalk() const {
    return state_ == State::Crossing;
}

// `along` counts from the end the walker set out from, so 10 m on a 30 m leg is 10 m from `a`
// going forward and 10 m from `b` going back. Only pavements are given an `out`, so stepping aside
// moves a walker away from the road whichever way it goes.
Vec3 CrowdSpawner::Where(const Pedestrian& person) const {
    const Leg& leg = legs_[person.leg];
    const float t = leg.length > 0 ? std::clamp(person.along / leg.length, 0.0f, 1.0f) : 0;
    const Vec3 on = person.forward ? leg.a + (leg.b - leg.a) * t : leg.b + (leg.a - leg.b) * t;
    return on + leg.out * person.aside;
}

void CrowdSpawner::Update() {
    const RoadNetwork* network = RoadNetwork::Active(gameObject()->engine());
    // Cleared before the early returns, so the traffic is not left stopping for walkers of an
    // earlier frame.
    crossing_.clear();
    if (!network || network->roads.Count() == 0) return;
    Engine& engine = gameObject()->engine();
    if (!peopleParent) peopleParent = engine.CreateObject(gameObject()->name() + " People");
    GameObject* parent = peopleParent.get();
    if (!parent || !parent->activeInHierarchy()) return;  // the crowd is off the streets
    if (network_ != network || roads_ != network->roads.Count()) {
        // The old walkers hold indices into the old legs, so they go before Read replaces them.
        // The list is emptied first, so Left cannot change it under this loop.
        for (Pedestrian* p : std::exchange(people_, {})) engine.Destroy(p->gameObject());
        Read(*network, engine.GetSystem<NavGrid>());
    }
    if (pavements_.empty()) return;

    // Where the player is, on foot or at the wheel.
    Vec3 focus = gameObject()->position(), carAt, carVelocity;
    bool driving = false;
    // The first active car whose controller is enabled counts as the one being driven. With no
    // such car the focus is the character, and failing that the spawner's own place.
    for (const ObjRef& ref : playerCars) {
        const GameObject* car = ref.get();
        const CarController* controller = car ? car->GetComponent<CarController>() : nullptr;
        if (!car || !car->activeInHierarchy() || !controller || !controller->enabled()) continue;
        driving = true;
        focus = carAt = car->position();
        if (const Rigidbody* body = car->GetComponent<Rigidbody>()) carVelocity = body->velocity();
        break;
    }
    const GameObject* person = character.get();
    const bool onFoot = !driving && person && person->activeInHierarchy();
    if (onFoot) focus = person->position();
    carsRead_ = false;

    const Quat turn = parent->rotation();
    parent_ = {parent, parent->pose(), turn.Inverse(),
               !(turn.w == 1 && turn.x == 0 && turn.y == 0 && turn.z == 0)};
    gone_.clear();
    // Leavers are taken off the list here and destroyed afterwards, since destroying one leads to
    // Left, which erases from the same list.
    std::erase_if(people_, [&](Pedestrian* p) {
        if (!(ground::Distance(p->at, focus) > despawnRadius)) return false;
        gone_.push_back(p);
        return true;
    });
    for (Pedestrian* p : gone_) engine.Destroy(p->gameObject());
    Spawn(focus);
    Scare(driving, carAt, carVelocity);

    const float dt = Time::deltaTime();
    // With nobody on foot this point is so far off that no walker is crowded, and all of them
    // drift back to their line.
    const Vec3 me = onFoot ? person->position() : Vec3{1e9f, 0, 1e9f};
    NavGrid& grid = engine.GetSystem<NavGrid>();
    for (Pedestrian* walker : people_) {
        Pedestrian& p = *walker;
        const Vec3 before = p.at;
        // It steps aside, off the character's way, and back when the way is clear.
        const bool crowded = ground::DistanceSquared(before, me) < kPersonalRoom * kPersonalRoom;
        // Stepping aside goes at 2 m/s, so the full metre takes half a second; going back takes a
        // whole one. The new place must be walkable, or the walker keeps the offset it has.
        const float aside = crowded ? std::min(kStepAside, p.aside + 2 * dt)
                                    : std::max(0.0f, p.aside - dt);
        if (aside != p.aside && grid.Walkable(Where(p) + legs_[p.leg].out * (aside - p.aside)))
            p.aside = aside;
        Walk(p, dt);
        const Vec3 at = Where(p);
        if (p.state_ == Pedestrian::State::Crossing) crossing_.push_back(at);
        if (at == before) continue;
        // A fallen walker's offset can still change above, so its place may differ although it has
        // not walked.
        if (p.state_ == Pedestrian::State::Fallen) continue;  // it lies where it fell
        Place(p, at);
    }
}

void CrowdSpawner::Place(Pedestrian& p, Vec3 at) {
    GameObject& object = *p.gameObject();
    const Vec3 before = p.at;
    if (object.parent() == parent_.object) {
        // As SetPosition and the world pose would work it out, from the parent's pose read
        // once a frame (most often it is not turned at all).
        if (!parent_.turned) {
            object.localPosition = at - parent_.pose.position;
            p.at = parent_.pose.position + object.localPosition;
        } else {
            object.localPosition = parent_.fromWorld.Rotate(at - parent_.pose.position);
            p.at = parent_.pose.position + parent_.pose.rotation.Rotate(object.localPosition);
        }
    } else {
        object.SetPosition(at);
        p.at = object.position();
    }
    const Vec3 way = at - before;
    // The way is measured against the one last turned to, not last frame's, so a slow bend adds up
    // until it shows.
    if (!Turned(p.facing, way)) return;
    object.SetRotation(ground::Facing(before, at));
    p.facing = way;
}

void CrowdSpawner::Spawn(Vec3 focus) {
    Engine& engine = gameObject()->engine();
    Random& random = engine.random();
    int made = 0;
    for (int attempt = 0; attempt < kSpawnTries && made < kSpawnsPerFrame &&
                          static_cast<int>(people_.size()) < maxPeople;
         ++attempt) {
        const int leg = pavements_[random.Range(0, static_cast<int>(pavements_.size()))];
        // Never put on an object: it only lets Where work out the place, so that an object is made
        // only for a try that lands within the ring.
        Pedestrian probe;
        probe.leg = leg;
        probe.forward = random.Range(0, 2) == 0;
        probe.along = random.Range(0.0f, legs_[leg].length);
        const Vec3 at = Where(probe);
        const float away = ground::Distance(at, focus);
        // With the defaults a walker joins between 45 m and 90 m from the focus, well inside the
        // 130 m at which it would leave again.
        if (away < hiddenRadius || away > spawnRadius) continue;
        GameObject* object = engine.CreateObject("Pedestrian " + std::to_string(++made_), peopleParent.get());
        if (!object) return;
        auto* p = object->AddComponent<Pedestrian>();
        p->serial = made_;
        p->leg = probe.leg;
        p->forward = probe.forward;
        p->along = probe.along;
        object->SetPosition(at);
        p->at = object->position();
        p->crowd_ = this;
        people_.push_back(p);
        ++made;
    }
}

// Gunfire within earshot, or a car driven on the pavement near by, sends walkers running;
// one the car touches falls.
void CrowdSpawner::Scare(bool driving, Vec3 carAt, Vec3 carVelocity) {
    EnemyRoster& roster = gameObject()->engine().GetSystem<EnemyRoster>();
    // Noises are told by their count. Several since the last frame count as one fright, from the
    // place of the last.
    const bool shot = roster.noises() != lastNoise_;
    lastNoise_ = roster.noises();
    const float carSpeed = std::sqrt(carVelocity.x * carVelocity.x + carVelocity.z * carVelocity.z);
    const bool carOnPavement = driving && carSpeed > 2 && !surfaces_.Covers(carAt);
    if (!shot && !carOnPavement && !driving) return;
    for (Pedestrian* walker : people_) {
        Pedestrian& p = *walker;
        const Vec3 at = p.at;
        // Tested before the frights, so a walker that is hit falls instead of running. The car
        // must be nearer than 2.6 m and faster than 1 m/s; one standing or creeping knocks nobody
        // down.
        if (driving && ground::DistanceSquared(at, carAt) < 2.6f * 2.6f && carSpeed > 1 &&
            p.state_ != Pedestrian::State::Fallen) {
            p.state_ = Pedestrian::State::Fallen;
            p.down = kDownFor;
            p.gameObject()->SetRotation(p.gameObject()->rotation() * Quat::AxisAngle({1, 0, 0}, -90));
            continue;
        }
        Vec3 threat;
        if (shot && ground::Distance(at, roster.lastNoise()) <= earshot)
            threat = roster.lastNoise();
        else if (carOnPavement && ground::Distance(at, carAt) <= kCarFrightens)
            threat = carAt;
        else
            continue;
        if (p.state_ == Pedestrian::State::Fallen) continue;
        p.scared = kScaredFor;
        p.from = threat;
        if (p.state_ == Pedestrian::State::Waiting) p.state_ = Pedestrian::State::Walking;
        // A walker on a crosswalk stays Crossing, so the traffic still sees it, but it runs all
        // the same because Walk takes the speed from `scared`.
        if (p.state_ == Pedestrian::State::Walking) p.state_ = Pedestrian::State::Fleeing;
        // It turns its back on what frightened it.
        const Leg& leg = legs_[p.leg];
        const Vec3 ahead = p.forward ? leg.b - leg.a : leg.a - leg.b;
        // Turning round mirrors the distance so that the walker stays where it is: 10 m along a 30
        // m leg becomes 20 m from the other end. On a crosswalk it runs on across.
        if (!leg.crosswalk && ground::Dot(ahead, threat - at) > 0) {
            p.forward = !p.forward;
            p.along = leg.length - p.along;
        }
    }
}

const std::vector<Vec3>& CrowdSpawner::Cars() {
    if (carsRead_) return cars_;
    // Set even if no cars are found, so an empty list is not read again for each walker that asks.
    // Update resets it each frame.
    carsRead_ = true;
    cars_.clear();
    if (const TrafficSpawner* spawner = traffic.get())
        if (const GameObject* cars = spawner->carsParent.get(); cars && cars->activeInHierarchy())
            for (const auto& car : cars->children())
                if (!car->IsDestroyed()) cars_.push_back(car->position());
    return cars_;
}

// The lamp is the one for the cars on the road being crossed, so their red is the walkers' turn,
// once no car is within 5 m of the crosswalk's middle. Without lights, cars must be 14 m away or
// more.
bool CrowdSpawner::MayCross(const Leg& crosswalk) {
    TrafficSignals& signals = gameObject()->engine().GetSystem<TrafficSignals>();
    const Vec3 middle = (crosswalk.a + crosswalk.b) * 0.5f;
    if (signals.Signalled(*network_, crosswalk.junction)) {
        if (signals.LampFor(*network_, crosswalk.junction, crosswalk.road, Time::time()) != Lamp::Red)
            return false;
        for (const Vec3& car : Cars())  // one on the crosswalk still
            if (ground::DistanceSquared(car, middle) < 5.0f * 5.0f) return false;
        return true;
    }
    for (const Vec3& car : Cars())
        if (ground::DistanceSquared(car, middle) < kCarNearCrossing * kCarNearCrossing) return false;
    return true;
}

void CrowdSpawner::Walk(Pedestrian& p, float dt) {
    if (p.state_ == Pedestrian::State::Fallen) {
        p.down -= dt;
        if (p.down > 0) return;
        p.state_ = Pedestrian::State::Walking;  // it gets up
        // The fall tipped the object over without changing `facing`, and Place turns it only when
        // the way changes. Both are set to +z together here, or a walker going on the same way
        // would stay tipped.
        p.gameObject()->SetRotation(ground::Facing(Where(p), Where(p) + Vec3{0, 0, 1}));
        p.facing = {0, 0, 1};
    }
    p.scared = std::max(0.0f, p.scared - dt);
    if (p.state_ == Pedestrian::State::Fleeing && p.scared <= 0) p.state_ = Pedestrian::State::Walking;
    if (p.state_ == Pedestrian::State::Waiting) {
        if (!MayCross(legs_[p.leg])) return;
        p.state_ = Pedestrian::State::Crossing;
    }
    const bool running = p.scared > 0;
    p.along += (running ? runSpeed : walkSpeed) * dt;
    if (p.along < legs_[p.leg].length) return;
    // What it walked past the end is dropped, so it starts the next leg exactly at the corner.
    p.along = legs_[p.leg].length;
    Next(p);
}

void CrowdSpawner::Next(Pedestrian& p) {
    const Leg& leg = legs_[p.leg];
    const int end = p.forward ? leg.endB : leg.endA;
    const std::vector<int>& ways = p.forward ? leg.atB : leg.atA;
    // Running, it keeps off the crosswalks.
    const bool running = p.scared > 0;
    int choices = 0;
    for (int way : ways) choices += !(running && legs_[way].crosswalk);
    if (choices == 0) {  // it turns back
        p.forward = !p.forward;
        p.along = 0;
        if (p.state_ == Pedestrian::State::Crossing) p.state_ = Pedestrian::State::Walking;
        return;
    }
    // Counts down over the legs allowed. With ways 4, 9 and 12, where 9 is a crosswalk and the
    // walker is running, there are two choices; a pick of 1 passes 4, skips 9 and takes 12.
    int pick = engine().random().Range(0, choices);
    for (int way : ways) {
        if (running && legs_[way].crosswalk) continue;
        if (pick-- > 0) continue;
        p.leg = way;
        // The new leg may have been laid from either end, so the walker goes forward only if the
        // corner it stands on is that leg's first.
        p.forward = legs_[way].endA == end;
        p.along = 0;
        break;
    }
    // A crosswalk begins with waiting, and Walk asks MayCross from the next frame on. A walker
    // already fleeing keeps that state on any other leg.
    if (legs_[p.leg].crosswalk)
        p.state_ = Pedestrian::State::Waiting;
    else if (p.state_ == Pedestrian::State::Crossing || p.state_ == Pedestrian::State::Waiting)
        p.state_ = running ? Pedestrian::State::Fleeing : Pedestrian::State::Walking;
}

}  // namespace mobtown
