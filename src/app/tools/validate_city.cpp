/*
 * Checks the gameplay scene's places and routes against the city's solid boxes and roads.
 * CheckCity builds environment and scene into one inactive tree, and CityChecks::Run gathers the
 * obstacles and the road network from the environment, then checks the roads and after them each
 * level. A level's drive becomes a row of sampled points and its walks a flood fill over a
 * FootGrid, both tested against the same Obstacle boxes by their x and z sides only. Faults and
 * one route length per level collect in the CityReport.
 */
#include "app/tools/validate_city.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "level/animations_handler.h"
#include "level/game_manager.h"
#include "platform/core/engine.h"
#include "platform/kits/health.h"
#include "platform/kits/road_network.h"
#include "platform/kits/traffic_signals.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene_file.h"

namespace mobtown {
namespace {

constexpr const char* kEnvironment = "Prefabs/Environment";
constexpr const char* kEnvironmentFile = "resources/Prefabs/Environment.json";
constexpr const char* kGameplayScene = "Gangster Mode";
constexpr float kSampleMetres = 1;
// How far the drive may run off the roads at its two ends: from a car parked at the kerb
// to its lane, and from the last road point to a destination beside the road.
constexpr float kKerbReach = 8;
// How far from where the player gets out for the fight the nearest gun lies at most.
constexpr float kGunReach = 5;
// The walking checks' ground: cells a metre a side, kept this far off every wall, as a
// person's shoulders keep off it.
constexpr float kFootCell = 1;
// Each box grows by this on every side, so a gap of 0.8 m or less between two parallel walls is
// closed to walkers. A straight gap along the grid is sure to hold a free cell middle once it is
// wider than 1.8 m.
constexpr float kShoulder = 0.4f;

// Everything the city holds that nothing can pass: solid colliders without a body.
struct Obstacle {
    // Not owned: the engine's tree has to outlive the obstacle, whose object gives the name in
    // fault messages.
    const GameObject* object;
    Vec3 center;
    Quat turn;
    float halfX, halfZ;
    // Turns `p` into the box's own frame, so a turned building is tested by its real sides. With
    // halfX 5, halfZ 2 and a quarter turn about y, a point 4 m away along world z has a local x of
    // 4 either way and is inside. The edge itself counts as inside, and local y is not compared.
    bool Contains(Vec3 p, float margin = 0) const {
        const Vec3 local = turn.Inverse().Rotate(p - center);
        return std::fabs(local.x) <= halfX + margin && std::fabs(local.z) <= halfZ + margin;
    }
    // Half the diagonal: a circle of this radius holds the box however it is turned about y. Half
    // sides of 3 and 4 give 5.
    float Reach() const { return std::hypot(halfX, halfZ); }
};

// The collider's centre is an offset in the object's frame, so it is turned before it is added: an
// offset of 2 on x, on an object turned half round about y, lands 2 m towards negative world x.
// The absolute values matter because Contains would refuse every point of a box with a negative
// half side.
Obstacle BoxOf(const Collider& collider) {
    const GameObject* object = collider.gameObject();
    const Quat turn = object->rotation();
    return {object, object->position() + turn.Rotate(collider.center), turn,
            std::fabs(collider.size.x) / 2, std::fabs(collider.size.z) / 2};
}

// Parents come before their children, and inactive objects are visited too. A return inside
// `visit` ends only that object's turn; its children are still visited.
template <class Visit>
void ForEachBelow(GameObject* object, Visit&& visit) {
    visit(object);
    for (const auto& child : object->children()) ForEachBelow(child.get(), visit);
}

// Where a person can walk: the ground between the obstacles, in cells; which cells can be
// reached from one place.
class FootGrid {
  public:
    explicit FootGrid(const std::vector<Obstacle>& obstacles) {
        // With no obstacles the grid keeps zero cells, and Reached answers false for any place.
        if (obstacles.empty()) return;
        float x0 = 1e30f, z0 = 1e30f, x1 = -1e30f, z1 = -1e30f;
        for (const Obstacle& o : obstacles) {
            x0 = std::min(x0, o.center.x - o.Reach());
            z0 = std::min(z0, o.center.z - o.Reach());
            x1 = std::max(x1, o.center.x + o.Reach());
            z1 = std::max(z1, o.center.z + o.Reach());
        }
        // The grid reaches past the outermost walls, which leaves an open ring for walking round
        // them. Obstacles from x 0 to 100 give an origin of -2 and 105 cells, so x runs from -2 to
        // 103.
        originX_ = x0 - 2;
        originZ_ = z0 - 2;
        width_ = static_cast<int>((x1 - x0) / kFootCell) + 5;
        depth_ = static_cast<int>((z1 - z0) / kFootCell) + 5;
        blocked_.assign(static_cast<size_t>(width_) * depth_, 0);
        for (const Obstacle& o : obstacles) {
            // Only cells in the square round the obstacle are tested, not the whole grid. The
            // shoulder is part of the radius because Contains below uses the same margin.
            const float r = o.Reach() + kShoulder;
            const int cx0 = CellX(o.center.x - r), cx1 = CellX(o.center.x + r);
            const int cz0 = CellZ(o.center.z - r), cz1 = CellZ(o.center.z + r);
            for (int z = std::max(0, cz0); z <= std::min(depth_ - 1, cz1); ++z)
                for (int x = std::max(0, cx0); x <= std::min(width_ - 1, cx1); ++x)
                    if (o.Contains(Middle(x, z), kShoulder)) blocked_[Index(x, z)] = 1;
        }
    }

    // Marks every cell a walk from `from` reaches.
    void Reach(Vec3 from) {
        // Forgets the walk before, so one grid serves several starting places.
        reached_.assign(blocked_.size(), 0);
        const int sx = CellX(from.x), sz = CellZ(from.z);
        // A start off the grid leaves every cell unreached.
        if (!Inside(sx, sz)) return;
        std::vector<int> todo{Index(sx, sz)};
        // The starting cell is not tested for being blocked: somebody standing close to a wall can
        // still walk away from it.
        reached_[todo.back()] = 1;
        while (!todo.empty()) {
            const int at = todo.back();
            todo.pop_back();
            const int x = at % width_, z = at / width_;
            // No diagonal steps: a walk cannot slip through the corner where two blocked cells
            // touch.
            const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            for (const auto& s : steps) {
                const int nx = x + s[0], nz = z + s[1];
                if (!Inside(nx, nz)) continue;
                const int next = Index(nx, nz);
                if (reached_[next] || blocked_[next]) continue;
                reached_[next] = 1;
                todo.push_back(next);
            }
        }
    }
    // Whether the last walk came to `to` (off the grid is open ground, reached only when
    // the walk left it too).
    bool Reached(Vec3 to) const {
        // The target's own cell has to be free: a place whose cell middle lies within a shoulder
        // of a wall is not reached, unless the walk began in that cell. Before the first Reach
        // there is nothing to index and the answer is false.
        const int x = CellX(to.x), z = CellZ(to.z);
        return Inside(x, z) && !reached_.empty() && reached_[Index(x, z)];
    }

  private:
    // Rounds down, where a bare cast would round towards zero: half a metre before the origin
    // gives cell -1, which Inside refuses, and not cell 0.
    int CellX(float x) const { return static_cast<int>(std::floor((x - originX_) / kFootCell)); }
    int CellZ(float z) const { return static_cast<int>(std::floor((z - originZ_) / kFootCell)); }
    Vec3 Middle(int x, int z) const {
        return {originX_ + (x + 0.5f) * kFootCell, 0, originZ_ + (z + 0.5f) * kFootCell};
    }
    bool Inside(int x, int z) const { return x >= 0 && z >= 0 && x < width_ && z < depth_; }
    int Index(int x, int z) const { return z * width_ + x; }

    float originX_ = 0, originZ_ = 0;
    int width_ = 0, depth_ = 0;
    std::vector<uint8_t> blocked_, reached_;
};

// A path as the objects' own files name it: without the two holders ("/City/Map") the
// checks build under.
std::string Shown(const GameObject& object) {
    // "/City/Map/Roads/Main" is cut at its third slash and gives "/Roads/Main". A holder's own
    // path has no third slash and is shown whole.
    const std::string path = object.Path();
    const size_t third = path.find('/', path.find('/', 1) + 1);
    return third == std::string::npos ? path : path.substr(third);
}

std::string Metres(float value) {
    return std::to_string(static_cast<int>(std::lround(value)));
}

class CityChecks {
  public:
    CityChecks(const std::string& sceneFile, CityReport& report)
        : sceneFile_(sceneFile), report_(report) {}

    void Run(GameObject& environment, GameObject& scene) {
        ForEachBelow(&environment, [&](GameObject* object) {
            for (const auto& c : object->components())
                if (auto* collider = dynamic_cast<Collider*>(c.get());
                    collider && !collider->isTrigger && !collider->attachedRigidbody())
                    obstacles_.push_back(BoxOf(*collider));
            // The first network in visiting order is the one used; the walk goes on because
            // obstacles are still being gathered.
            if (!network_) network_ = object->GetComponent<RoadNetwork>();
        });
        if (!network_) return;
        CheckRoads();
        GameManager* gm = nullptr;
        ForEachBelow(&scene, [&](GameObject* object) {
            if (!gm) gm = object->GetComponent<GameManager>();
        });
        if (gm) CheckLevels(*gm);
    }

  private:
    void Fault(const std::string& file, const std::string& where, const std::string& what) {
        report_.faults.push_back(file + ": " + where + ": " + what);
    }
    // The first obstacle that holds `p`, or null when it is clear. The pointer goes into
    // obstacles_, which no longer grows once Run's first walk is over.
    const Obstacle* Inside(Vec3 p) const {
        for (const Obstacle& o : obstacles_)
            if (o.Contains(p)) return &o;
        return nullptr;
    }

    void CheckRoads() {
        const std::string where = Shown(*network_->gameObject()) + ":RoadNetwork";
        // The network words a fault as "FIELD: MESSAGE"; the part before the first colon joins the
        // location, and the 2 steps over the colon and its space.
        for (const std::string& fault : network_->Faults())
            Fault(kEnvironmentFile, where + "." + fault.substr(0, fault.find(':')),
                  fault.substr(fault.find(':') + 2));
        // The sampling below looks junctions up through the roads' own indices, so it runs only on
        // a network that reported no faults.
        if (!report_.faults.empty()) return;
        for (int i = 0; i < network_->roads.Count(); ++i) {
            const Road& road = network_->roads.items[i];
            const Vec3 a = network_->Junction(road.from), b = network_->Junction(road.to);
            const float length = network_->Length(i);
            // A whole-number count of samples: a float metre counter stops growing on a
            // long road.
            const auto samples = static_cast<long long>(length / kSampleMetres);
            for (long long k = 0; k <= samples; ++k) {
                const float at = static_cast<float>(k) * kSampleMetres;
                // `at` over the length is the share of the road covered: 10 m along a 40 m road is
                // a quarter of the way from `a` to `b`. A road of no length has the single sample
                // `a`, and the test keeps it from dividing by zero.
                const Vec3 p = a + (b - a) * (length > 0 ? at / length : 0);
                if (const Obstacle* o = Inside(p)) {
                    Fault(kEnvironmentFile, where + ".roads[" + std::to_string(i) + "]",
                          "runs into " + Shown(*o->object));
                    // One fault a road is enough; a wide building would otherwise give one for
                    // every metre inside it.
                    break;
                }
            }
        }
    }

    // The level lists run side by side by level index and may be shorter than the list of levels.
    // A missing entry and an empty reference both give null, which callers take as "this level has
    // none".
    static const GameObject* Entry(const List<ObjRef>& list, int i) {
        return i < list.Count() ? list.items[i].get() : nullptr;
    }

    // Tests the object's position alone, without its size or any margin.
    void CheckStandsClear(const GameObject* object) {
        if (!object) return;
        if (const Obstacle* o = Inside(object->position()))
            Fault(sceneFile_, Shown(*object), "stands inside " + Shown(*o->object));
    }

    void CheckLevels(GameManager& gm) {
        const AnimationsHandler* ah = gm.Ah.get();
        for (int level = 0; level < gm.Levels.Count(); ++level) {
            GameObject* root = gm.Levels.items[level].get();
            if (root) ForEachBelow(root, [&](GameObject* o) { CheckStandsClear(o); });
            const GameObject* car = Entry(gm.PlayerCarStartPos, level);
            const GameObject* destination = Entry(gm.MiniMapRoutes.LevelDestinationPoints, level);
            CheckStandsClear(car);
            CheckStandsClear(destination);
            if (ah) {
                CheckStandsClear(Entry(ah->TpsPlayerStartPoses, level));
                CheckStandsClear(Entry(ah->TpsPlayerSecondPoses, level));
            }
            // Pushed before the drive is checked, which writes its length into the last entry. A
            // level without a drive keeps 0, so the indices still match the levels.
            report_.routeLengths.push_back(0);
            if (car && destination)
                CheckDrive(level, root, *car, *destination, Entry(gm.Arrows, level));
            CheckWalks(gm, level, root, car);
        }
    }

    // On foot: from where the level starts to its car, and from where the player gets out
    // at the end of the drive to every enemy and gun of the fight.
    void CheckWalks(GameManager& gm, int level, GameObject* root, const GameObject* car) {
        const AnimationsHandler* ah = gm.Ah.get();
        if (!ah) return;
        // A copy for each level, to which that level's own solid colliders are added, so the walls
        // of one level do not block the walks of another.
        std::vector<Obstacle> solids = obstacles_;
        if (root)
            ForEachBelow(root, [&](GameObject* object) {
                // A fighter's own collider would block the cell it stands in, and the fighter
                // could then not be reached.
                if (object->GetComponent<Health>()) return;  // the fighters themselves
                for (const auto& c : object->components())
                    if (auto* collider = dynamic_cast<Collider*>(c.get());
                        collider && !collider->isTrigger && !collider->attachedRigidbody())
                        solids.push_back(BoxOf(*collider));
            });
        FootGrid ground(solids);
        const std::string name = "level index " + std::to_string(level);
        if (const GameObject* start = Entry(ah->TpsPlayerStartPoses, level); start && car) {
            ground.Reach(start->position());
            if (!ground.Reached(car->position()))
                Fault(sceneFile_, Shown(*start),
                      "the walk of " + name + " to its car at " + Shown(*car) + " is walled off");
        }
        const GameObject* out = Entry(ah->TpsPlayerSecondPoses, level);
        if (!out) return;
        // The second walk replaces the first, so the test of the car has to come before this.
        ground.Reach(out->position());
        for (const List<ObjRef>* list : {&gm.LvlOriginalEnemy, &gm.PickUpGuns}) {
            const GameObject* group = Entry(*list, level);
            if (!group) continue;
            for (const auto& child : group->children())
                if (!ground.Reached(child->position()))
                    Fault(sceneFile_, Shown(*child),
                          "cannot be reached on foot from " + Shown(*out) + ", where " + name +
                              " gets out");
        }
        // The player comes to the fight unarmed: a gun lies a few steps from where it
        // gets out, in sight before the first shot.
        if (const GameObject* guns = Entry(gm.PickUpGuns, level)) {
            const Vec3 at = out->position();
            // Measured in a straight line on x and z, so a wall in between does not count here;
            // the walk above covers that. A group with no guns in it fails, while a level without
            // a group is skipped.
            const bool near = std::any_of(guns->children().begin(), guns->children().end(),
                                          [&](const auto& gun) {
                                              const Vec3 p = gun->position();
                                              return std::hypot(p.x - at.x, p.z - at.z) < kGunReach;
                                          });
            if (!near)
                Fault(sceneFile_, Shown(*guns),
                      "no gun lies within " + Metres(kGunReach) + " m of " + Shown(*out) +
                          ", where " + name + " gets out");
        }
    }

    void CheckDrive(int level, GameObject* root, const GameObject& car,
                    const GameObject& destination, const GameObject* arrows) {
        const std::string name = "the drive of level index " + std::to_string(level);
        std::vector<Vec3> path;
        float length = 0;
        // Without a way there is nothing to sample, and the level's route length stays 0.
        if (!network_->ShortestPath(car.position(), destination.position(), path, length)) {
            Fault(sceneFile_, Shown(car), name + ": no road leads to " + Shown(destination));
            return;
        }
        report_.routeLengths.back() = length;
        // Traffic lights on the way: a junction of the drive that has them.
        TrafficSignals signals;
        const bool lights = std::any_of(path.begin(), path.end(), [&](Vec3 p) {
            for (int j = 0; j < network_->junctions.Count(); ++j) {
                const Vec3 at = network_->Junction(j);
                // The path holds points and not junction indices, so a junction is recognised by
                // lying within half a metre of one of them.
                if (std::hypot(at.x - p.x, at.z - p.z) < 0.5f && signals.Signalled(*network_, j))
                    return true;
            }
            return false;
        });
        if (!lights) Fault(sceneFile_, Shown(car), name + " meets no traffic lights");
        std::vector<Vec3> samples;
        for (size_t i = 0; i + 1 < path.size(); ++i) {
            const Vec3 a = path[i], b = path[i + 1];
            const Vec3 apart = b - a;
            const float metres = std::hypot(apart.x, apart.z);
            // Rounded up so that no step is longer than a metre: a 10.4 m stretch gets 11 steps of
            // about 0.95 m. At least one step keeps the division below off zero for a stretch of
            // no length.
            const int steps = std::max(1, static_cast<int>(std::ceil(metres / kSampleMetres)));
            // Both ends are included, so a corner between two stretches is sampled twice, which
            // does no harm. The 1.0f makes the share a float; whole-number division would give 0
            // for every step but the last.
            for (int s = 0; s <= steps; ++s) samples.push_back(a + apart * (1.0f * s / steps));
        }
        // Comes before the samples are tested, because the first fault there returns.
        if (arrows) CheckArrows(name, *arrows, path);
        const Vec3 start = path.front(), end = path.back();
        for (const Vec3& p : samples) {
            const Vec3 fromStart = p - start, toEnd = p - end;
            // Near either end only the need to be on a road is lifted; a building in the way is
            // still a fault.
            const bool nearEnds = std::hypot(fromStart.x, fromStart.z) <= kKerbReach ||
                                  std::hypot(toEnd.x, toEnd.z) <= kKerbReach;
            const Obstacle* o = Inside(p);
            if (o || (!nearEnds && !network_->OnSurface(p))) {
                Fault(sceneFile_, Shown(car),
                      name + (o ? " runs into " + Shown(*o->object) : " leaves the roads") +
                          " at " + Metres(p.x) + ", " + Metres(p.z));
                // The first bad point ends the check of this drive, its toll and end triggers
                // included.
                return;
            }
        }
        if (!root) return;
        ForEachBelow(root, [&](GameObject* object) {
            const bool toll = object->CompareTag("ToolTax"), end = object->CompareTag("TpsEndPos");
            const auto* trigger = object->GetComponent<Collider>();
            if ((!toll && !end) || !trigger || !trigger->isTrigger) return;
            const Obstacle box = BoxOf(*trigger);
            // Samples lie at most a metre apart, so a drive that runs a metre or more through the
            // booth's trigger has one inside it.
            if (toll && std::none_of(samples.begin(), samples.end(),
                                     [&](Vec3 p) { return box.Contains(p); }))
                Fault(sceneFile_, Shown(*object), name + " does not pass through it");
            // Tests the destination itself, which may lie beside the road, and not the last point
            // of the path.
            if (end && !box.Contains(destination.position()))
                Fault(sceneFile_, Shown(*object), name + " ends outside it, at " + Shown(destination));
        });
    }

    // Each route arrow points the way the drive goes where it stands (within 45 degrees of
    // the nearest stretch of the drive).
    void CheckArrows(const std::string& name, const GameObject& arrows, const std::vector<Vec3>& path) {
        for (const auto& arrow : arrows.children()) {
            const Vec3 at = arrow->position();
            float nearest = INFINITY;
            Vec3 way;
            for (size_t i = 0; i + 1 < path.size(); ++i) {
                const Vec3 a = path[i], b = path[i + 1], along = b - a;
                const float metres = std::hypot(along.x, along.z);
                if (metres < 1e-3f) continue;
                // How far along the stretch the arrow's nearest point lies, held to the stretch
                // itself. For a stretch from (0, 0) to (10, 0) and an arrow at (4, 3), it is 40 /
                // 100 = 0.4: the nearest point is (4, 0), 3 m off.
                const float t = std::clamp(((at.x - a.x) * along.x + (at.z - a.z) * along.z) /
                                               (metres * metres),
                                           0.0f, 1.0f);
                const float off = std::hypot(a.x + along.x * t - at.x, a.z + along.z * t - at.z);
                // On a tie, as at a corner, the earlier stretch is kept. `way` is scaled to length
                // 1 so that the product below can be read as a cosine.
                if (off < nearest) nearest = off, way = along * (1 / metres);
            }
            const Vec3 points = arrow->rotation().Rotate({0, 0, 1});
            // An arrow's front is its own z axis. 30 degrees off the way gives about 0.87 and
            // passes the limit of about 0.71; 60 degrees gives 0.5 and is a fault. A path with no
            // stretch of any length leaves `nearest` infinite and judges no arrow.
            if (nearest < INFINITY && points.x * way.x + points.z * way.z < std::cos(std::numbers::pi_v<float> / 4))
                Fault(sceneFile_, Shown(*arrow), "points away from " + name);
        }
    }

    std::string sceneFile_;
    // Borrowed from the caller, which reads the results from it after Run.
    CityReport& report_;
    std::vector<Obstacle> obstacles_;
    RoadNetwork* network_ = nullptr;
};

}  // namespace

CityReport CheckCity(const std::string& root) {
    CityReport report;
    std::vector<BuildEntry> scenes;
    std::string error;
    if (!ReadBuildList(root, scenes, error)) return report;
    // Found by its name in the build list, so the scene's file may be called anything.
    auto entry = std::find_if(scenes.begin(), scenes.end(),
                              [](const BuildEntry& e) { return e.name == kGameplayScene; });
    if (entry == scenes.end()) return report;
    const ParseResult environment = ParseTemplateFile(root, kEnvironment);
    const ParseResult scene = ParseSceneFile(root, entry->file, entry->name);
    if (!environment.blueprint || !scene.blueprint) return report;
    // Built switched off under holders of their own: no script wakes, nothing runs.
    Engine engine{EngineSettings{root}};
    GameObject* city = engine.CreateObject("City");
    // Has to come before the builds below, which ask for active objects: the inactive parent is
    // what keeps them asleep.
    city->SetActive(false);
    // Both holders sit exactly two names deep, which is what Shown cuts off; another level here
    // would show up in every fault.
    GameObject* map = engine.CreateObject("Map", city);
    GameObject* levels = engine.CreateObject("Levels", city);
    if (!engine.Build(*environment.blueprint, map, true).empty() ||
        !engine.Build(*scene.blueprint, levels, true).empty())
        return report;
    // The checks keep pointers into the engine's objects, so they run while it lives. The report
    // holds only text and numbers and can outlast it.
    CityChecks(std::string("scenes/") + entry->file, report).Run(*map, *levels);
    return report;
}

}  // namespace mobtown
