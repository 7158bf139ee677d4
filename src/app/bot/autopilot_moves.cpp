// The autopilot's hands on the wheel and on the stick: following the route, minding
// the traffic, backing out of a jam; walking to the car, to a gun and into the fight.
#include <algorithm>
#include <cmath>

#include "app/bot/autopilot.h"
#include "platform/kits/character.h"
#include "platform/kits/enemy_ai.h"
#include "platform/kits/ground_plane.h"
#include "platform/kits/health.h"
#include "platform/kits/minimap.h"
#include "platform/kits/road_network.h"
#include "platform/kits/shooter.h"
#include "platform/kits/traffic.h"
#include "platform/kits/traffic_signals.h"
#include "platform/kits/vehicle.h"
#include "platform/kits/weapon.h"
#include "platform/physics/physics.h"
#include "platform/physics/raycast.h"

namespace mobtown {
namespace {

constexpr float kCruise = 15;        // m/s on a straight road
constexpr float kBendSpeed = 7;      // m/s into a sharp turn
constexpr float kArrivalSpeed = 8;   // m/s near the end of the route
constexpr float kStuckAfter = 1.5f;  // seconds pushing at a standstill before backing out
constexpr float kBackingTime = 1.5f;
constexpr float kGiveWayAfter = 1.0f;  // seconds standing before a car in its way
constexpr float kNoseToNose = 7;       // metres, centre to centre, of a car it gives way to
constexpr float kKnotAfter = 8;        // ... before a standing car going its way
constexpr float kEdgingPace = 2;       // m/s round a car that waits for it, boxed in
constexpr float kLightsAhead = 60;   // metres ahead it looks for a stop line
constexpr float kStopBraking = 5;    // m/s² it plans to stop at a light with
constexpr float kNoseLength = 2.4f;  // metres from the car's middle to its front

// The most the car may drive at to stop at a red light ahead, or on amber when it can
// still stop in comfort; a pace above the car's own where no light holds it.
float PaceForTheLights(Engine& engine, Vec3 here, Vec3 heading, float speed) {
    constexpr float kFree = 1e9f;
    const RoadNetwork* network = RoadNetwork::Active(engine);
    if (!network) return kFree;
    const TrafficSignals::Ahead ahead = engine.GetSystem<TrafficSignals>().StopLineAhead(
        *network, here, heading, kLightsAhead, Time::time());
    const float left = ahead.metres - kNoseLength - 0.5f;
    const bool stop = ahead.lamp == Lamp::Red ||
                      (ahead.lamp == Lamp::Amber && speed * speed <= 2 * kStopBraking * left);
    if (!stop || left < -kNoseLength) return kFree;  // no light holds it, or it is over the line
    return left > 0.3f ? std::sqrt(2 * kStopBraking * left) : 0.0f;
}

float Degrees(float radians) {
    return radians * 180.0f / 3.14159265358979f;
}

float TurnTo(Vec3 from, Vec3 to) {
    return Degrees(std::atan2(from.z * to.x - from.x * to.z, from.x * to.x + from.z * to.z));
}

Vec3 Unit(Vec3 v) {
    const float length = std::hypot(v.x, v.z);
    return length > 1e-5f ? Vec3{v.x / length, 0, v.z / length} : Vec3{};
}

// Where to step out from behind what hides `foe`: of the places round `here` that the
// character can walk to straight and that see the foe, the one on the shortest way to
// it, as a person picks the near corner of a wall on screen. False when none is near.
bool Lookout(PhysicsWorld& world, Vec3 here, Vec3 foe, Vec3& lookout) {
    constexpr int kWays = 16;
    constexpr float kReaches[] = {3, 6, 10, 15, 22};
    float shortest = 1e30f;
    for (float reach : kReaches) {
        for (int i = 0; i < kWays; ++i) {
            const float angle = 2 * 3.14159265358979f * static_cast<float>(i) / kWays;
            const Vec3 at{here.x + reach * std::sin(angle), here.y,
                          here.z + reach * std::cos(angle)};
            const float way = reach + ground::Distance(at, foe);
            if (way >= shortest || !ClearLine(world, here, at) || !ClearLine(world, at, foe))
                continue;
            shortest = way;
            lookout = at;
        }
    }
    return shortest < 1e30f;
}

// The touch arrows turn the wheels full left or right, only while held, and let go they
// come back straight: for a turn of the wheels in between a person taps the arrow,
// pressed while the wheels show less than wanted that way and let go while they show more.
float Arrows(float wanted, float shown) {
    if (std::fabs(wanted) < 0.04f) return 0;
    const float side = wanted > 0 ? 1.0f : -1.0f;
    return shown * side < std::fabs(wanted) ? side : 0.0f;
}

// The point `ahead` metres along `path` past the point of it nearest to `at`.
// `bend` tells the sharpest turn of the path on the way there, `way` the path's heading
// at that point.
Vec3 AlongPath(const List<Vec3>& path, Vec3 at, float ahead, float& bend, Vec3& way) {
    const int count = path.Count();
    int best = 0;
    float bestDistance = 1e30f, bestShare = 0;
    for (int i = 0; i + 1 < count; ++i) {
        const Vec3 a = path.items[i], b = path.items[i + 1];
        const Vec3 ab{b.x - a.x, 0, b.z - a.z};
        const float span = ab.x * ab.x + ab.z * ab.z;
        const float t =
            span > 0 ? std::clamp(((at.x - a.x) * ab.x + (at.z - a.z) * ab.z) / span, 0.0f, 1.0f)
                     : 0;
        const Vec3 p{a.x + ab.x * t, 0, a.z + ab.z * t};
        const float d = ground::Distance(p, at);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
            bestShare = t;
        }
    }
    // Walk on along the path; note how sharply it turns on the way.
    bend = 0;
    way = Unit(path.items[best + 1] - path.items[best]);
    Vec3 from = path.items[best] + (path.items[best + 1] - path.items[best]) * bestShare;
    Vec3 heading = Unit(path.items[best + 1] - path.items[best]);
    // Behind where the path begins (a car that backed), the way there counts too.
    float left = ahead;
    if (bestShare == 0) left -= std::max(0.0f, -ground::Dot(at - from, heading));
    if (left <= 0) return from;
    for (int i = best + 1; i < count; ++i) {
        const Vec3 to = path.items[i];
        const float span = ground::Distance(from, to);
        way = Unit(to - from);
        if (span >= left) return from + way * left;
        left -= span;
        from = to;
        // (The first leg runs from where the car stood onto the road: no bend of the road.)
        if (i + 1 < count) {
            const Vec3 next = Unit(path.items[i + 1] - to);
            if (i > 1 || count < 3) bend = std::max(bend, std::fabs(TurnTo(heading, next)));
            heading = next;
        }
    }
    return path.items[count - 1];
}

}  // namespace

void Autopilot::Drive(CarController& car, float dt, Hands& hands) {
    const GameObject* self = car.gameObject();
    const Rigidbody* body = car.GetComponent<Rigidbody>();
    const float speed = body ? body->speed() : 0;
    if (!car.engineRunning() || (body && body->drag >= 5)) {
        // Held by the game (a toll booth, the end of the drive): hands off the pedals.
        Do(car.engineRunning() ? "waiting at the toll" : "parked");
        stuckFor_ = backingFor_ = givingWayFor_ = edgingFor_ = 0;
        return;
    }
    const RouteDrawer* route = route_.get();
    if (!route || route->path().Count() < 2) {
        Do("looking for the route");
        return;
    }
    const Vec3 here = self->position();
    const Vec3 heading = ground::Forward(self->rotation());
    float bend = 0;
    const float lookAhead = 7 + 0.6f * speed;
    Vec3 way;
    const Vec3 ahead = AlongPath(route->path(), here, lookAhead, bend, way);
    const float toGo = ground::Distance(here, route->path().items[route->path().Count() - 1]);

    if (backingFor_ > 0) {
        backingFor_ -= dt;
        // Backing out, it minds what stands behind (a traffic car backs off as it comes).
        hands.throttle = lane_.Behind(here, heading, 0.5f) ? 0.0f : -1.0f;
        hands.steer = backSteer_;
        return;
    }
    // A pace for the bends and the end of the route.
    float wanted = kCruise;
    if (bend > 45) wanted = kBendSpeed;
    if (toGo < 40) wanted = std::min(wanted, kArrivalSpeed);
    // Its lane: the route runs down the middle of the roads.
    const TrafficSpawner* traffic = traffic_.get();
    lane_.Look(traffic ? traffic->carsParent.get() : nullptr);
    const float right = lane_.Choose(RoadNetwork::Active(self->engine()), route->path(), here,
                                     ahead, speed, wanted, toGo, dt);
    Do(lane_.passing() ? "overtaking" : "driving");
    const Vec3 aim = ahead + Vec3{way.z, 0, -way.x} * right;

    // Steer for the point ahead in that lane.
    const float turn = TurnTo(heading, Unit(aim - here));
    hands.steer = std::clamp(turn / 30.0f, -1.0f, 1.0f);
    if (car.engine().state<MobileControl>().Mode() == MobileControl::TouchButtons)
        hands.steer = Arrows(hands.steer, car.steer());
    if (std::fabs(turn) > 40) wanted = std::min(wanted, kBendSpeed);
    // And the pace the traffic on that way lets it go at.
    const DrivingLane::Held held = lane_.Pace(here, heading, aim, speed);
    const bool blocked = held.blocked;
    // Boxed in, it edges on round the car that waits for it: only a car at its nose stops
    // it then (and a traffic car backs off from its nose).
    if (edgingFor_ > 0) {
        edgingFor_ -= dt;
        wanted = std::min(wanted, kEdgingPace);
    } else {
        wanted = std::min(wanted, held.pace);
    }
    // And the lights: it stops on red, though the player need not.
    wanted = std::min(wanted, PaceForTheLights(self->engine(), here, heading, speed));
    // To stop it keeps the brake down until the car stands, and no longer: on a car at
    // rest the pedal backs it.
    // The brakes bite hard: it stops on half the pedal, steering on meanwhile.
    const float push = blocked || wanted < 0.3f ? -0.5f : (wanted - speed) * 0.3f;
    const float rolling = body ? ground::Dot(body->velocity(), heading) : 0;
    hands.throttle = std::clamp(push, rolling > 0.05f ? -1.0f : 0.0f, 1.0f);

    // Pushing and not moving: back out, steering the other way.
    if (hands.throttle > 0.3f && speed < 0.5f)
        stuckFor_ += dt;
    else
        stuckFor_ = 0;
    if (stuckFor_ > kStuckAfter) {
        stuckFor_ = 0;
        backingFor_ = kBackingTime;
        backSteer_ = hands.steer > 0 ? -1.0f : 1.0f;
    }
    // Standing nose to nose with a car that may wait for it in turn (a traffic car in the
    // junction with this car across its way, or one right at its nose): it backs straight
    // off to let it by, then goes on; boxed in, it edges round it.
    // A knot of cars that all wait: it gives way too, later. (Behind a car it stopped for
    // at its distance, it waits.)
    if (held.pace < 0.3f && held.ahead < kNoseToNose && speed < 0.5f)
        givingWayFor_ += dt;
    else
        givingWayFor_ = 0;
    if (givingWayFor_ > (held.blocked || held.across ? kGiveWayAfter : kKnotAfter)) {
        givingWayFor_ = 0;
        if (lane_.Behind(here, heading, 0.5f)) {
            edgingFor_ = kBackingTime;
        } else {
            backingFor_ = kBackingTime;
            backSteer_ = 0;
        }
    }
}

Vec2 Autopilot::WalkTowards(Vec3 to, float pace) const {
    const CharacterMovement* walker = walker_.get();
    if (!walker) return {};
    const GameObject* self = walker->gameObject();
    const Vec3 way = Unit(to - self->position());
    const GameObject* view = walker->view.get();
    const Vec3 ahead = view ? ground::Forward(view->rotation()) : Vec3{0, 0, 1};
    const Vec3 right{ahead.z, 0, -ahead.x};
    return {(way.x * right.x + way.z * right.z) * pace, (way.x * ahead.x + way.z * ahead.z) * pace};
}

void Autopilot::OnFoot(Engine& engine, float dt, Hands& hands) {
    const CharacterMovement* walker = walker_.get();
    const GameObject* self = walker->gameObject();
    const Vec3 here = self->position();
    const Shooter* shooter = shooter_.get();
    constexpr float kRun = 1.0f;

    // Stuck against something while walking: a sidestep for a moment.
    if (sidestepFor_ > 0) {
        sidestepFor_ -= dt;
        const Vec3 ahead = ground::Forward(self->rotation());
        hands.move = WalkTowards(here + Vec3{ahead.z, 0, -ahead.x} * 5, kRun);
        return;
    }
    const float moved = ground::Distance(here, lastFoot_);
    lastFoot_ = here;
    auto walk = [&](Vec3 to, float pace) {
        hands.move = WalkTowards(to, pace);
        if (moved < 0.3f * dt)
            footStuckFor_ += dt;
        else
            footStuckFor_ = 0;
        if (footStuckFor_ > 1.0f) {
            footStuckFor_ = 0;
            sidestepFor_ = 0.8f;
        }
    };
    // A gun first, when guns lie about and none is in hand.
    if (shooter && !shooter->HasGun()) {
        const Weapon* nearest = nullptr;
        for (const Ref<Weapon>& ref : guns_) {
            const Weapon* gun = ref.get();
            if (!gun || !gun->gameObject()->activeInHierarchy()) continue;
            if (!nearest || ground::Distance(here, gun->gameObject()->position()) <
                                ground::Distance(here, nearest->gameObject()->position()))
                nearest = gun;
        }
        if (nearest) {
            Do("fetching a gun");
            return walk(nearest->gameObject()->position(), kRun);
        }
    }
    // Then the fight: the nearest enemy in sight (else the nearest one, to walk into its
    // sight), close in to a good range, stand and shoot.
    PhysicsWorld& world = engine.GetSystem<PhysicsWorld>();
    const EnemyAI* foe = nullptr;
    bool foeInSight = false;
    for (EnemyAI* enemy : engine.GetSystem<EnemyRoster>().All()) {
        if (!enemy->IsAlive()) continue;
        const Vec3 there = enemy->gameObject()->position();
        const bool inSight = ClearLine(world, here, there);
        if (!foe || (inSight && !foeInSight) ||
            (inSight == foeInSight && ground::Distance(here, there) <
                                          ground::Distance(here, foe->gameObject()->position()))) {
            foe = enemy;
            foeInSight = inSight;
        }
    }
    if (foe && shooter && shooter->HasGun()) {
        Do("fighting");
        const Vec3 there = foe->gameObject()->position();
        const float range = std::min(shooter->gun().range * 0.7f, 15.0f);
        // Out of its sight, to a place that sees it; the place stays chosen until reached,
        // or until it no longer sees the foe, so the walk does not waver between two.
        if (foeInSight) {
            toLookout_ = false;
        } else {
            if (toLookout_ &&
                (ground::Distance(here, lookout_) < 0.5f || !ClearLine(world, lookout_, there)))
                toLookout_ = false;
            if (!toLookout_) toLookout_ = Lookout(world, here, there, lookout_);
            return walk(toLookout_ ? lookout_ : there, kRun);
        }
        if (ground::Distance(here, there) > range) return walk(there, kRun);
        footStuckFor_ = 0;
        if (shooter->AimedEnemy()) {
            hands.fire = true;
        } else {
            hands.move = WalkTowards(there, 0.3f);  // turn to face it
        }
        return;
    }
    // Before the drive: to the car's enter ring.
    for (const ObjRef& ref : rings_) {
        const GameObject* ring = ref.get();
        if (!ring || !ring->activeInHierarchy()) continue;
        Do("walking to the car");
        if (ground::Distance(here, ring->position()) < 1.0f) return;
        return walk(ring->position(), kRun);
    }
    Do("standing");
}

}  // namespace mobtown
