#include "app/tools/validate_city.h"

#include <algorithm>
#include <cmath>

#include "level/animations_handler.h"
#include "level/game_manager.h"
#include "platform/core/engine.h"
#include "platform/kits/road_network.h"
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

// Everything the city holds that nothing can pass: solid colliders without a body.
struct Obstacle {
    const GameObject* object;
    Vec3 center;
    Quat turn;
    float halfX, halfZ;
    bool Contains(Vec3 p) const {
        const Vec3 local = turn.Inverse().Rotate(p - center);
        return std::fabs(local.x) <= halfX && std::fabs(local.z) <= halfZ;
    }
};

Obstacle BoxOf(const Collider& collider) {
    const GameObject* object = collider.gameObject();
    const Quat turn = object->rotation();
    return {object, object->position() + turn.Rotate(collider.center), turn,
            std::fabs(collider.size.x) / 2, std::fabs(collider.size.z) / 2};
}

template <class Visit>
void ForEachBelow(GameObject* object, Visit&& visit) {
    visit(object);
    for (const auto& child : object->children()) ForEachBelow(child.get(), visit);
}

// A path as the objects' own files name it: without the two holders ("/City/Map") the
// checks build under.
std::string Shown(const GameObject& object) {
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
    const Obstacle* Inside(Vec3 p) const {
        for (const Obstacle& o : obstacles_)
            if (o.Contains(p)) return &o;
        return nullptr;
    }

    void CheckRoads() {
        const std::string where = Shown(*network_->gameObject()) + ":RoadNetwork";
        for (const std::string& fault : network_->Faults())
            Fault(kEnvironmentFile, where + "." + fault.substr(0, fault.find(':')),
                  fault.substr(fault.find(':') + 2));
        if (!report_.faults.empty()) return;
        for (int i = 0; i < network_->roads.Count(); ++i) {
            const Road& road = network_->roads.items[i];
            const Vec3 a = network_->Junction(road.from), b = network_->Junction(road.to);
            const float length = network_->Length(i);
            for (float at = 0; at <= length; at += kSampleMetres) {
                const Vec3 p = a + (b - a) * (length > 0 ? at / length : 0);
                if (const Obstacle* o = Inside(p)) {
                    Fault(kEnvironmentFile, where + ".roads[" + std::to_string(i) + "]",
                          "runs into " + Shown(*o->object));
                    break;
                }
            }
        }
    }

    static const GameObject* Entry(const List<ObjRef>& list, int i) {
        return i < list.Count() ? list.items[i].get() : nullptr;
    }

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
            report_.routeLengths.push_back(0);
            if (car && destination) CheckDrive(level, root, *car, *destination);
        }
    }

    void CheckDrive(int level, GameObject* root, const GameObject& car,
                    const GameObject& destination) {
        const std::string name = "the drive of level index " + std::to_string(level);
        std::vector<Vec3> path;
        float length = 0;
        if (!network_->ShortestPath(car.position(), destination.position(), path, length)) {
            Fault(sceneFile_, Shown(car), name + ": no road leads to " + Shown(destination));
            return;
        }
        report_.routeLengths.back() = length;
        std::vector<Vec3> samples;
        for (size_t i = 0; i + 1 < path.size(); ++i) {
            const Vec3 a = path[i], b = path[i + 1];
            const Vec3 apart = b - a;
            const float metres = std::hypot(apart.x, apart.z);
            const int steps = std::max(1, static_cast<int>(std::ceil(metres / kSampleMetres)));
            for (int s = 0; s <= steps; ++s) samples.push_back(a + apart * (1.0f * s / steps));
        }
        const Vec3 start = path.front(), end = path.back();
        for (const Vec3& p : samples) {
            const Vec3 fromStart = p - start, toEnd = p - end;
            const bool nearEnds = std::hypot(fromStart.x, fromStart.z) <= kKerbReach ||
                                  std::hypot(toEnd.x, toEnd.z) <= kKerbReach;
            const Obstacle* o = Inside(p);
            if (o || (!nearEnds && !network_->OnSurface(p))) {
                Fault(sceneFile_, Shown(car),
                      name + (o ? " runs into " + Shown(*o->object) : " leaves the roads") +
                          " at " + Metres(p.x) + ", " + Metres(p.z));
                return;
            }
        }
        if (!root) return;
        ForEachBelow(root, [&](GameObject* object) {
            const bool toll = object->CompareTag("ToolTax"), end = object->CompareTag("TpsEndPos");
            const auto* trigger = object->GetComponent<Collider>();
            if ((!toll && !end) || !trigger || !trigger->isTrigger) return;
            const Obstacle box = BoxOf(*trigger);
            if (toll && std::none_of(samples.begin(), samples.end(),
                                     [&](Vec3 p) { return box.Contains(p); }))
                Fault(sceneFile_, Shown(*object), name + " does not pass through it");
            if (end && !box.Contains(destination.position()))
                Fault(sceneFile_, Shown(*object), name + " ends outside it, at " + Shown(destination));
        });
    }

    std::string sceneFile_;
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
    auto entry = std::find_if(scenes.begin(), scenes.end(),
                              [](const BuildEntry& e) { return e.name == kGameplayScene; });
    if (entry == scenes.end()) return report;
    const ParseResult environment = ParseTemplateFile(root, kEnvironment);
    const ParseResult scene = ParseSceneFile(root, entry->file, entry->name);
    if (!environment.blueprint || !scene.blueprint) return report;
    // Built switched off under holders of their own: no script wakes, nothing runs.
    Engine engine{EngineSettings{root}};
    GameObject* city = engine.CreateObject("City");
    city->SetActive(false);
    GameObject* map = engine.CreateObject("Map", city);
    GameObject* levels = engine.CreateObject("Levels", city);
    if (!engine.Build(*environment.blueprint, map, true).empty() ||
        !engine.Build(*scene.blueprint, levels, true).empty())
        return report;
    CityChecks(std::string("scenes/") + entry->file, report).Run(*map, *levels);
    return report;
}

}  // namespace mobtown
