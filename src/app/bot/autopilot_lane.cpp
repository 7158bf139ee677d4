#include "app/bot/autopilot_lane.h"

#include <algorithm>
#include <cmath>

#include "platform/kits/ground_plane.h"
#include "platform/kits/road_network.h"
#include "platform/kits/traffic.h"

namespace mobtown {
namespace {

constexpr float kInTheWay = 2.4f;    // metres aside, centre to centre, within which two cars meet
constexpr float kMuchSlower = 4;     // m/s under its own pace: a car worth going round
constexpr float kBackIn = 10;        // metres past a passed car, centre to centre, to pull in
constexpr float kAlongside = 6;      // metres behind a car's centre from which it is committed
constexpr float kLaneChange = 1.5f;  // seconds a change of lane takes
constexpr float kOncomingPace = 10;  // m/s an oncoming car may come at
constexpr float kLookBack = 12;      // metres behind that must be clear in the lane it pulls into
constexpr float kCornerClear = 20;   // metres round a junction ahead where no car may come out
constexpr float kMostPass = 20;      // seconds after which a pass that is not over gives up
// Metres, centre to centre, it stops behind a standing car: room to pull out round it.
constexpr float kFollow = 10;
constexpr float kHalfLength = TrafficCar::kLength / 2;
constexpr float kHalfWidth = TrafficCar::kWidth / 2;

using ground::Dot;

Vec3 RightOf(Vec3 heading) {
    return {heading.z, 0, -heading.x};
}

// The straight stretch of the route the car is on: the point of the route's middle line
// beside it, the way the stretch runs, and the turning point it ends at.
struct Stretch {
    bool found = false;
    Vec3 origin, along, start, corner;
    float toCorner = 0;
};

Stretch StretchAt(const List<Vec3>& path, Vec3 here) {
    Stretch stretch;
    const int count = path.Count();
    // The first leg runs from where the car stood onto the road, not along it.
    float nearest = 1e30f;
    for (int i = count >= 3 ? 1 : 0; i + 1 < count; ++i) {
        const Vec3 a = path.items[i], b = path.items[i + 1];
        const float length = ground::Distance(a, b);
        if (length < 1e-3f) continue;
        const Vec3 along{(b.x - a.x) / length, 0, (b.z - a.z) / length};
        const float t = std::clamp(Dot(here - a, along), 0.0f, length);
        const Vec3 at{a.x + along.x * t, 0, a.z + along.z * t};
        const float d = ground::Distance(at, here);
        if (d >= nearest) continue;
        nearest = d;
        stretch = {true, at, along, a, b, length - t};
    }
    return stretch;
}

}  // namespace

// What passing needs to know of the road: its lanes, the stretch, the route's end.
struct DrivingLane::Room {
    DrivingLane::Layout layout;
    Stretch stretch;
    float toGo;
};

// The lanes of the road a stretch of the route runs along; a stretch is one road from
// junction to junction, so what was read for it holds until the route moves on.
DrivingLane::Layout DrivingLane::LayoutOf(const RoadNetwork* network, Vec3 from, Vec3 to) {
    for (const Known& known : known_)
        if (known.network == network && known.from == from && known.to == to) return known.layout;
    Layout layout;
    const RoadNetwork::OnRoad on =
        network ? network->Nearest((from + to) * 0.5f) : RoadNetwork::OnRoad{};
    if (on.road >= 0) {
        const Road& road = network->roads[on.road];
        if (road.lanes >= 2 && road.width > 0) {
            const float lane = road.width / static_cast<float>(road.lanes);
            layout.own = road.width / 2 - lane / 2;
            layout.left = layout.own - lane;
            layout.leftOncoming = road.lanes / 2 < 2;
        }
    }
    known_[next_] = {network, from, to, layout};
    next_ = (next_ + 1) % known_.size();
    return layout;
}

void DrivingLane::Reset() {
    *this = DrivingLane{};
}

void DrivingLane::Look(const GameObject* cars) {
    others_.clear();
    if (!cars || !cars->activeInHierarchy()) return;
    for (const auto& child : cars->children()) {
        const TrafficCar* car = child->GetComponent<TrafficCar>();
        if (!car || child->IsDestroyed() || !child->activeInHierarchy()) continue;
        const GameObject::Pose& pose = child->pose();
        others_.push_back({pose.position, ground::Forward(pose.rotation), car->speed});
    }
}

// Whether the lane to the left is free for going round the cars ahead in its own lane and
// back in before the stretch ends. `starting`: it has yet to pull out, so the lane must
// be clear behind too.
bool DrivingLane::RoomToPass(const Room& room, float speed, float free, bool starting) const {
    const Layout& layout = room.layout;
    const auto ownLane = [&](const OnStretch& car) {
        return std::fabs(car.right - layout.own) < kInTheWay;
    };
    // The cars to go round: the one ahead, and those close in front of it.
    const OnStretch* lead = nullptr;
    for (const OnStretch& car : seen_)
        if (car.ahead > 0 && ownLane(car) && (!lead || car.ahead < lead->ahead)) lead = &car;
    if (!lead) return true;
    float last = lead->ahead;
    for (bool grew = true; grew;) {
        grew = false;
        for (const OnStretch& car : seen_)
            if (ownLane(car) && car.ahead > last &&
                car.ahead - last < TrafficCar::kLength + kBackIn) {
                last = car.ahead;
                grew = true;
            }
    }
    const float pace = std::max((speed + free) / 2, 7.0f);
    const float gaining = std::max(pace - lead->speed, 1.5f);
    const float relative = last + kBackIn;
    const float seconds = relative / gaining + kLaneChange;
    const float metres = relative + lead->speed * seconds + kFollow;
    if (room.stretch.toCorner < metres + 5 || room.toGo < metres + 20) return false;

    for (const OnStretch& car : seen_) {
        if (std::fabs(car.right - layout.left) >= kInTheWay) continue;
        if (car.ahead > (starting ? -kLookBack : 0) && car.ahead < metres) return false;
        // Oncoming: it must not reach the pass before it is over.
        const float coming = std::max(car.speed, kOncomingPace) * seconds;
        if (layout.leftOncoming && car.along < 0.5f && car.ahead > 0 &&
            car.ahead < metres + coming + 10)
            return false;
    }
    // Nothing may come out of a junction into the oncoming lane while it is on it.
    const float horizon = metres + kOncomingPace * seconds + 10;
    if (layout.leftOncoming && room.stretch.toCorner < horizon)
        for (const Other& car : others_)
            if (ground::Distance(car.at, room.stretch.corner) < kCornerClear &&
                Dot(car.heading, room.stretch.along) < 0.7f)
                return false;
    return true;
}

float DrivingLane::Choose(const RoadNetwork* network, const List<Vec3>& path, Vec3 here, Vec3 aimAt,
                          float speed, float free, float toGo, float dt) {
    const Stretch stretch = StretchAt(path, here);
    const Stretch aimed = StretchAt(path, aimAt);
    const Layout there = aimed.found ? LayoutOf(network, aimed.start, aimed.corner) : Layout{};
    const Room room{stretch.found ? LayoutOf(network, stretch.start, stretch.corner) : there,
                    stretch, toGo};
    seen_.clear();
    if (stretch.found) {
        const Vec3 right = RightOf(stretch.along);
        const float self = Dot(here - stretch.origin, stretch.along);
        for (const Other& car : others_) {
            const Vec3 d = car.at - stretch.origin;
            const OnStretch seen{Dot(d, stretch.along) - self, Dot(d, right),
                                 Dot(car.heading, stretch.along), car.speed};
            if (std::fabs(seen.ahead) < 300 && std::fabs(seen.right) < 15) seen_.push_back(seen);
        }
    }
    const Layout& layout = room.layout;
    const auto ownLane = [&](const OnStretch& car) {
        return std::fabs(car.right - layout.own) < kInTheWay;
    };
    const OnStretch* lead = nullptr;
    bool beside = false;  // a car in its own lane right beside or just behind it
    for (const OnStretch& car : seen_) {
        if (!ownLane(car)) continue;
        if (car.ahead > 0 && (!lead || car.ahead < lead->ahead)) lead = &car;
        beside = beside || (car.ahead <= 0 && car.ahead > -kBackIn);
    }
    const bool slow = lead && lead->speed < free - kMuchSlower;
    const bool sameRoad = stretch.found && there.leftOncoming == layout.leftOncoming;

    if (passing_) {
        passingFor_ += dt;
        const bool over = !lead || (lead->ahead > TrafficCar::kLength + kBackIn &&
                                    (!slow || !RoomToPass(room, speed, free, false)));
        const bool giveUp = !sameRoad || layout.leftOncoming != passingOncoming_ ||
                            passingFor_ > kMostPass || stretch.toCorner < kFollow;
        const bool abort =
            lead && lead->ahead > kAlongside && !RoomToPass(room, speed, free, false);
        // Right beside a car it cannot pull in, whatever else holds.
        if (!beside && (over || giveUp || abort)) passing_ = false;
    } else if (sameRoad && slow && lead->ahead < 12 + 1.5f * speed &&
               RoomToPass(room, speed, free, true)) {
        passing_ = true;
        passingOncoming_ = layout.leftOncoming;
        passingFor_ = 0;
    }
    return passing_ ? there.left : there.own;
}

DrivingLane::Held DrivingLane::Pace(Vec3 here, Vec3 heading, Vec3 aim, float speed) const {
    const Vec3 right = RightOf(heading);
    const float aimAhead = std::max(Dot(aim - here, heading), 1.0f);
    const float aimAside = Dot(aim - here, right);
    // The moment's reach of its front half: what stands there, it brakes for (a car beside
    // its tail is not in its way).
    const float reach = speed * 0.4f + 0.5f;
    const float frontHalf = (kHalfLength + reach) / 2;
    const Vec3 front = here + heading * frontHalf;
    Held held;
    const auto across = [&](const Other& car) { return Dot(car.heading, heading) < 0.7f; };
    const float near =
        kHalfLength * 2 + reach / 2 + kHalfWidth * 2 + 0.3f;  // farther, no box meets
    for (const Other& car : others_) {
        if (ground::DistanceSquared(front, car.at) < near * near &&
            ground::BoxesOverlap(front, heading, frontHalf, kHalfWidth, car.at,
                                 car.heading, kHalfLength, kHalfWidth, 0.3f)) {
            return Held{0, true, across(car), Dot(car.at - here, heading)};
        }
        // On the way it steers along (it bends from straight ahead to the aim)?
        const Vec3 d = car.at - here;
        const float ahead = Dot(d, heading);
        if (ahead <= 0 || ahead > 40) continue;
        const float planned = aimAside * std::min(ahead / aimAhead, 1.0f);
        if (std::fabs(Dot(d, right) - planned) >= 2.2f) continue;
        const float closing = std::max(0.0f, -Dot(car.heading, heading)) * car.speed;
        const float pace = std::max(0.0f, (ahead - kFollow - closing * 1.5f) * 0.8f);
        if (pace < held.pace) {
            held.pace = pace;
            held.across = across(car);
            held.ahead = ahead;
        }
    }
    return held;
}

bool DrivingLane::Behind(Vec3 here, Vec3 heading, float metres) const {
    // Only the strip behind its tail: a car beside it or at its nose is not in the way back.
    const Vec3 back = here - heading * (kHalfLength + metres / 2);
    for (const Other& car : others_)
        if (ground::BoxesOverlap(back, heading, metres / 2, kHalfWidth, car.at,
                                 car.heading, kHalfLength, kHalfWidth, 0.3f))
            return true;
    return false;
}

}  // namespace mobtown
