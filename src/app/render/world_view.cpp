#include "app/render/world_view.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "level/game_manager.h"
#include "menu/camera_motion_control.h"
#include "menu/mouse_orbit_script.h"
#include "menu/vehicle_selection_n.h"
#include "platform/kits/character.h"
#include "platform/kits/crowd.h"
#include "platform/kits/health.h"
#include "platform/kits/minimap.h"
#include "platform/kits/road_network.h"
#include "platform/kits/traffic.h"
#include "platform/kits/traffic_signals.h"
#include "platform/kits/vehicle.h"
#include "platform/kits/waypoint_follower.h"
#include "platform/physics/physics.h"
#include "platform/ui/camera.h"

namespace mobtown {
namespace {

constexpr Color kGrass{70, 104, 64, 255};
constexpr Color kMapGround{44, 52, 46, 255};
constexpr Color kWater{46, 98, 160, 255};
constexpr Color kBuilding{128, 118, 108, 255};
constexpr Color kRoof{160, 150, 138, 255};
constexpr Color kShowroomFloor{34, 38, 48, 255};
// The paint of each player vehicle, in the garage's order: the same car in the showroom
// and on the road.
constexpr Color kVehiclePaints[] = {{210, 40, 40, 255}, {240, 186, 30, 255}, {150, 70, 205, 255}};
constexpr Color kTrafficCar{70, 130, 200, 255};
constexpr Color kGlass{40, 50, 70, 255};
constexpr Color kTyre{22, 22, 26, 255};
constexpr Color kCharacter{40, 120, 255, 255};
constexpr Color kEnemy{225, 50, 50, 255};
constexpr Color kRing{255, 214, 40, 255};
constexpr Color kEnd{60, 220, 90, 255};
constexpr Color kToll{255, 140, 30, 255};
// A box this wide or wider is the ground the city stands on, not a building on it.
constexpr float kTerrainSize = 300;

Vec2 Ground(Vec3 p) {
    return {p.x, p.z};
}

// The pose of an object on the ground plane: where it stands and which way it faces.
struct Pose {
    Vec2 at;
    Vec2 forward;  // unit, on the ground plane
};

Pose PoseOf(const GameObject& object) {
    const Vec3 f = object.rotation().Rotate({0, 0, 1});
    const float length = std::sqrt(f.x * f.x + f.z * f.z);
    return {Ground(object.position()),
            length > 1e-4f ? Vec2{f.x / length, f.z / length} : Vec2{0, 1}};
}

class Projection {
  public:
    explicit Projection(const WorldView& v) : v_(v) {}
    Vec2 operator()(Vec2 ground) const {
        const Vec2 d = ground - v_.centre;
        const float right = d.x * v_.up.y - d.y * v_.up.x, ahead = d.x * v_.up.x + d.y * v_.up.y;
        return {v_.box.x + v_.box.w / 2 + right * v_.pixelsPerMetre,
                v_.box.y + v_.box.h / 2 - ahead * v_.pixelsPerMetre};
    }
    float Metres(float m) const { return m * v_.pixelsPerMetre; }
    // Whether a thing of `radius` metres around `ground` may show in the box.
    bool Sees(Vec2 ground, float radius) const {
        const Vec2 s = (*this)(ground);
        const float r = Metres(radius);
        return s.x + r >= v_.box.x && s.x - r <= v_.box.x + v_.box.w && s.y + r >= v_.box.y &&
               s.y - r <= v_.box.y + v_.box.h;
    }

  private:
    const WorldView& v_;
};

// The four ground corners of a collider's box as it stands.
std::array<Vec2, 4> Footprint(const Collider& collider) {
    const GameObject& object = *collider.gameObject();
    const Vec3 origin = object.position();
    const Quat turn = object.rotation();
    const float hx = std::abs(collider.size.x) / 2, hz = std::abs(collider.size.z) / 2;
    std::array<Vec2, 4> out;
    const Vec2 signs[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i)
        out[i] = Ground(origin +
                        turn.Rotate(collider.center + Vec3{signs[i].x * hx, 0, signs[i].y * hz}));
    return out;
}

enum class Kind { Terrain, Water, Building, Marker, Car, Figure };

struct Item {
    Kind kind;
    const GameObject* object;
    const Collider* collider;  // the shape, when the thing has one
    int paint = -1;            // a player vehicle's index in the garage's order
    bool locked = false;       // a vehicle on show that the player does not own yet
};

// A player vehicle as the garage lists it: its display model or its car in the level.
struct Listed {
    const GameObject* object;
    int paint;
    bool locked;
};

bool Named(const GameObject& object, const char* part) {
    return object.name().find(part) != std::string::npos;
}

bool ParentNamed(const GameObject& object, const char* name) {
    return object.parent() && object.parent()->name() == name;
}

bool UnderAny(const GameObject& object, const std::vector<const GameObject*>& parents) {
    for (const GameObject* at = object.parent(); at; at = at->parent())
        if (std::find(parents.begin(), parents.end(), at) != parents.end()) return true;
    return false;
}

class WorldPicture {
  public:
    WorldPicture(const Engine& engine, Painter& painter, const WorldView& view)
        : engine_(engine), p_(painter), view_(view), at_(view) {}

    void Draw() {
        p_.FillRect(view_.box.x, view_.box.y, view_.box.w, view_.box.h,
                    view_.showroom  ? kShowroomFloor
                    : view_.minimap ? kMapGround
                                    : kGrass);
        Collect();
        if (view_.showroom) DrawShowroomFloor();
        for (Kind kind : {Kind::Terrain, Kind::Water}) DrawAll(kind);
        DrawRoads();
        DrawSignals();
        DrawAll(Kind::Building);
        DrawRoute();
        for (Kind kind : {Kind::Marker, Kind::Car, Kind::Figure}) DrawAll(kind);
    }

  private:
    void DrawAll(Kind kind) {
        for (const Item& item : items_)
            if (item.kind == kind) DrawItem(item);
    }

    // Asphalt first, then the marks, so crossings stay clean.
    void DrawRoads() {
        const RoadNetwork* network = RoadNetwork::Active(engine_);
        if (!network) return;
        const Color asphalt = view_.minimap ? Color{120, 124, 128, 255} : Color{62, 64, 70, 255};
        for (const Road& road : network->roads.items) {
            if (!ValidRoad(*network, road)) continue;
            const Vec2 a = Ground(network->Junction(road.from)),
                       b = Ground(network->Junction(road.to));
            const float width = at_.Metres(std::max(1.0f, road.width));
            p_.Line(at_(a), at_(b), width, asphalt);
            p_.FillCircle(at_(a), width / 2, asphalt);
            p_.FillCircle(at_(b), width / 2, asphalt);
        }
        if (view_.minimap) return;
        for (const Road& road : network->roads.items) {
            if (!ValidRoad(*network, road) || road.lanes < 2) continue;
            const Vec2 a = Ground(network->Junction(road.from)),
                       b = Ground(network->Junction(road.to));
            DrawLaneMarks(a, b, road);
        }
    }

    // At each junction with lights, on every road into it: the stop line across the lanes
    // coming in and the lamp at their kerb, lit in the colour they have now.
    void DrawSignals() {
        const RoadNetwork* network = RoadNetwork::Active(engine_);
        if (!network || view_.minimap) return;
        TrafficSignals signals;
        for (int i = 0; i < network->roads.Count(); ++i) {
            const Road& road = network->roads.items[i];
            if (!ValidRoad(*network, road)) continue;
            const std::pair<int, int> ends[] = {{road.to, road.from}, {road.from, road.to}};
            for (const auto& [junction, other] : ends) {
                const Lamp lamp = signals.LampFor(*network, junction, i, engine_.time);
                if (lamp == Lamp::None) continue;
                const Vec2 at = Ground(network->Junction(junction));
                const Vec2 d = at - Ground(network->Junction(other));
                const float length = std::sqrt(d.x * d.x + d.y * d.y);
                if (length < 1) continue;
                const Vec2 in = d * (1 / length);
                const Vec2 right{in.y, -in.x};
                const Vec2 line = at - in * signals.StopLineReach(*network, junction);
                p_.Line(at_(line), at_(line + right * (road.width / 2)),
                        std::max(1.5f, at_.Metres(0.4f)), {235, 235, 235, 255});
                const Vec2 post = line + right * (road.width / 2 + 0.9f);
                const Color lit = lamp == Lamp::Green   ? Color{60, 230, 90, 255}
                                  : lamp == Lamp::Amber ? Color{255, 190, 40, 255}
                                                        : Color{235, 45, 45, 255};
                p_.FillCircle(at_(post), std::max(2.5f, at_.Metres(0.75f)), {24, 24, 28, 255});
                p_.FillCircle(at_(post), std::max(2.0f, at_.Metres(0.55f)), lit);
            }
        }
    }

    static bool ValidRoad(const RoadNetwork& network, const Road& road) {
        const int count = network.junctions.Count();
        return road.from >= 0 && road.to >= 0 && road.from < count && road.to < count &&
               road.from != road.to;
    }

    // A solid yellow line between the two directions, dashed white lines between lanes of
    // one direction; the marks stop short of the junctions.
    void DrawLaneMarks(Vec2 a, Vec2 b, const Road& road) {
        const Vec2 d = b - a;
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        const float keepClear = road.width * 0.6f;
        if (length <= 2 * keepClear) return;
        const Vec2 along = d * (1 / length);
        const Vec2 across{along.y, -along.x};
        const Vec2 from = a + along * keepClear;
        const Vec2 to = b - along * keepClear;
        const float thin = std::max(1.0f, at_.Metres(0.15f));
        p_.Line(at_(from), at_(to), std::max(1.5f, at_.Metres(0.25f)), {235, 200, 60, 255});
        const float laneWidth = road.width / static_cast<float>(road.lanes);
        const int perSide = road.lanes / 2;
        for (int k = 1; k < perSide; ++k)
            for (float side : {-1.0f, 1.0f}) {
                const Vec2 offset = across * (side * laneWidth * static_cast<float>(k));
                for (float s = 0; s < length - 2 * keepClear; s += 6)
                    p_.Line(at_(from + offset + along * s),
                            at_(from + offset + along * std::min(s + 3, length - 2 * keepClear)),
                            thin, {235, 235, 235, 255});
            }
    }

    // The route the minimap shows, from where the player is to where the level wants them.
    void DrawRoute() {
        engine_.ForEachObject([&](GameObject* object) {
            const RouteDrawer* route = object->GetComponent<RouteDrawer>();
            if (!route || !route->isActiveAndEnabled()) return;
            const auto& points = route->path().items;
            const float width = view_.minimap ? 3.0f : std::max(2.0f, at_.Metres(0.8f));
            for (size_t i = 0; i + 1 < points.size(); ++i)
                p_.Line(at_(Ground(points[i])), at_(Ground(points[i + 1])), width,
                        {60, 170, 255, static_cast<unsigned char>(view_.minimap ? 255 : 150)});
        });
    }

    // Floor tiles, which turn as the camera goes round, and while the garage is open the
    // display stand in the middle.
    void DrawShowroomFloor() {
        const float reach = std::max(view_.box.w, view_.box.h) / view_.pixelsPerMetre;
        const float tile = 2.5f;
        const Vec2 origin{std::round(view_.centre.x / tile) * tile,
                          std::round(view_.centre.y / tile) * tile};
        const Color seam = kShowroomFloor.Lighter(0.08f);
        for (float k = -reach; k <= reach; k += tile) {
            p_.Line(at_(origin + Vec2{k, -reach}), at_(origin + Vec2{k, reach}), 1.5f, seam);
            p_.Line(at_(origin + Vec2{-reach, k}), at_(origin + Vec2{reach, k}), 1.5f, seam);
        }
        if (!garageOpen_) return;
        const Vec2 stand = at_(view_.centre);
        p_.FillCircle(stand, at_.Metres(2.8f), kShowroomFloor.Lighter(0.16f));
        p_.Ring(stand, at_.Metres(2.8f), std::max(2.0f, at_.Metres(0.12f)),
                kShowroomFloor.Lighter(0.4f));
    }

    // The display models of the open garage and the level's player cars, each with its
    // vehicle index. A closed garage's models stay out of the menus' backdrop.
    std::vector<Listed> PlayerVehicles() {
        std::vector<Listed> out;
        engine_.ForEachObject([&](GameObject* object) {
            if (const auto* garage = object->GetComponent<VehicleSelectionN>();
                garage && garage->isActiveAndEnabled()) {
                garageOpen_ = true;
                const GameObject* buy = garage->buyButton.get();
                const bool forSale = buy && buy->activeInHierarchy();
                for (int i = 0; i < garage->Vehicle.Count(); ++i)
                    if (const GameObject* model = garage->Vehicle.items[i].get())
                        out.push_back({model, i, forSale});
            }
            if (const auto* level = object->GetComponent<GameManager>())
                for (int i = 0; i < level->PlayerCars.Count(); ++i)
                    if (const GameObject* car = level->PlayerCars.items[i].get())
                        out.push_back({car, i, false});
        });
        return out;
    }

    void Collect() {
        std::vector<const GameObject*> trafficParents;
        engine_.ForEachObject([&](GameObject* object) {
            if (const auto* spawner = object->GetComponent<TrafficSpawner>())
                if (const GameObject* parent = spawner->carsParent.get())
                    trafficParents.push_back(parent);
        });
        const std::vector<Listed> vehicles = PlayerVehicles();
        engine_.ForEachObject([&](GameObject* object) {
            // Widgets belong to the screen's canvases, not to the ground.
            if (!object->activeInHierarchy() || object->GetComponent<UIElement>()) return;
            const Collider* collider = nullptr;
            for (const auto& c : object->components())
                if (auto* box = dynamic_cast<const Collider*>(c.get());
                    box && box->enabled() && !collider)
                    collider = box;
            const bool traffic = UnderAny(*object, trafficParents) && object->parent() &&
                                 std::find(trafficParents.begin(), trafficParents.end(),
                                           object->parent()) != trafficParents.end();
            const auto listed =
                std::find_if(vehicles.begin(), vehicles.end(),
                             [&](const Listed& vehicle) { return vehicle.object == object; });
            if (listed != vehicles.end()) {
                items_.push_back({Kind::Car, object, collider, listed->paint, listed->locked});
            } else if (object->GetComponent<CarController>() || traffic) {
                items_.push_back(
                    {Kind::Car, object, collider, object->GetComponent<CarController>() ? 0 : -1});
            } else if (object->GetComponent<Pedestrian>()) {
                items_.push_back({Kind::Figure, object, collider});
            } else if (object->GetComponent<Health>() || ParentNamed(*object, "DummyEnemies") ||
                       ParentNamed(*object, "Actors") || object->GetComponent<WaypointFollower>()) {
                items_.push_back({Kind::Figure, object, collider});
            } else if (ParentNamed(*object, "PickUpGuns") || ParentNamed(*object, "Arrows") ||
                       object->name() == "Destination") {
                items_.push_back({Kind::Marker, object, collider});
            } else if (collider && collider->isTrigger) {
                if (!collider->attachedRigidbody() || object->CompareTag("CarEnterRing"))
                    items_.push_back({Kind::Marker, object, collider});
            } else if (collider && !collider->attachedRigidbody()) {
                const bool wide = std::abs(collider->size.x) >= kTerrainSize ||
                                  std::abs(collider->size.z) >= kTerrainSize;
                const bool water = Named(*object, "Water") || Named(*object, "Sea");
                items_.push_back({water  ? Kind::Water
                                  : wide ? Kind::Terrain
                                         : Kind::Building,
                                  object, collider});
            } else if (Named(*object, "Water") || Named(*object, "Sea")) {
                items_.push_back({Kind::Water, object, nullptr});
            }
        });
    }

    void Polygon(const std::array<Vec2, 4>& ground, Color color) {
        std::array<Vec2, 4> screen;
        for (int i = 0; i < 4; ++i) screen[i] = at_(ground[i]);
        p_.FillPolygon(screen, color);
    }

    // A box of `length` by `width` metres facing `pose.forward`.
    std::array<Vec2, 4> Oriented(const Pose& pose, float length, float width) const {
        const Vec2 f = pose.forward * (length / 2);
        const Vec2 s = Vec2{pose.forward.y, -pose.forward.x} * (width / 2);
        return {pose.at - f - s, pose.at + f - s, pose.at + f + s, pose.at - f + s};
    }

    void DrawItem(const Item& item) {
        const GameObject& object = *item.object;
        const Pose pose = PoseOf(object);
        if (!at_.Sees(pose.at, item.collider ? std::max(std::abs(item.collider->size.x),
                                                        std::abs(item.collider->size.z)) +
                                                   10
                                             : 10))
            return;
        switch (item.kind) {
            case Kind::Terrain:
                if (!view_.minimap) Polygon(Footprint(*item.collider), kGrass.Darker(0.05f));
                break;
            case Kind::Water:
                if (item.collider)
                    Polygon(Footprint(*item.collider), kWater);
                else
                    p_.FillCircle(at_(pose.at), at_.Metres(120), kWater);
                break;
            case Kind::Building: {
                const auto corners = Footprint(*item.collider);
                Polygon(corners, view_.minimap ? Color{90, 94, 96, 255} : kBuilding);
                if (!view_.minimap) {
                    std::array<Vec2, 4> roof;
                    const Vec2 middle = (corners[0] + corners[2]) * 0.5f;
                    for (int i = 0; i < 4; ++i) roof[i] = middle + (corners[i] - middle) * 0.8f;
                    Polygon(roof, kRoof);
                }
                break;
            }
            case Kind::Marker:
                DrawMarker(item, pose);
                break;
            case Kind::Car:
                DrawCar(item, pose);
                break;
            case Kind::Figure:
                DrawFigure(object, pose);
                break;
        }
    }

    // A part of a car: a box of `length` by `width` metres, `along` metres ahead of the
    // car's middle and `across` to its right.
    std::array<Vec2, 4> Part(const Pose& pose, float along, float across, float length,
                             float width) const {
        const Vec2 side{pose.forward.y, -pose.forward.x};
        return Oriented({pose.at + pose.forward * along + side * across, pose.forward}, length,
                        width);
    }

    // Tyres, the body with its corners taken off, the roof between windscreen and rear
    // window, the lamps and, on the road, the beam that shows which way the car faces.
    void DrawCar(const Item& item, const Pose& pose) {
        const float length = item.collider ? std::max(2.0f, std::abs(item.collider->size.z)) : 4.4f;
        const float width = item.collider ? std::max(1.2f, std::abs(item.collider->size.x)) : 2.0f;
        const Color body =
            item.paint < 0 ? kTrafficCar : kVehiclePaints[item.paint % std::size(kVehiclePaints)];
        if (view_.minimap) {
            p_.FillCircle(at_(pose.at), std::max(3.0f, at_.Metres(3)), body);
            return;
        }
        const float l = length, w = width;
        for (float along : {-0.3f * l, 0.3f * l})
            for (float across : {-0.46f * w, 0.46f * w})
                Polygon(Part(pose, along, across, 0.17f * l, 0.2f * w), kTyre);
        const Vec2 side{pose.forward.y, -pose.forward.x};
        const float corner = 0.16f * w;
        Vec2 shell[8];
        const float ends[8][2] = {{l / 2, w / 2 - corner},   {l / 2 - corner, w / 2},
                                  {-l / 2 + corner, w / 2},  {-l / 2, w / 2 - corner},
                                  {-l / 2, -w / 2 + corner}, {-l / 2 + corner, -w / 2},
                                  {l / 2 - corner, -w / 2},  {l / 2, -w / 2 + corner}};
        for (int i = 0; i < 8; ++i)
            shell[i] = at_(pose.at + pose.forward * ends[i][0] + side * ends[i][1]);
        p_.FillPolygon(shell, body);
        Polygon(Part(pose, 0.17f * l, 0, 0.15f * l, 0.8f * w), kGlass);
        Polygon(Part(pose, -0.27f * l, 0, 0.09f * l, 0.74f * w), kGlass);
        for (float across : {-0.42f * w, 0.42f * w})
            Polygon(Part(pose, -0.05f * l, across, 0.3f * l, 0.07f * w), kGlass);
        Polygon(Part(pose, -0.05f * l, 0, 0.3f * l, 0.72f * w), body.Darker(0.15f));
        for (float across : {-0.32f * w, 0.32f * w}) {
            Polygon(Part(pose, 0.48f * l, across, 0.04f * l, 0.22f * w), {255, 240, 170, 255});
            Polygon(Part(pose, -0.48f * l, across, 0.03f * l, 0.2f * w), {150, 20, 24, 255});
        }
        if (!view_.showroom) {
            const Vec2 nose[3] = {
                at_(pose.at + pose.forward * (length * 0.5f + 0.6f)),
                at_(pose.at + pose.forward * (length * 0.38f) + side * (width * 0.3f)),
                at_(pose.at + pose.forward * (length * 0.38f) - side * (width * 0.3f))};
            p_.FillPolygon(nose, {255, 240, 170, 255});
        }
        if (item.locked) DrawPadlock(p_, at_(pose.at), at_.Metres(w * 0.8f));
    }

    // A walker of the crowd: smaller than the character, in one of a few coats; one that
    // fell lies flat.
    void DrawWalker(const Pedestrian& walker, const Pose& pose) {
        constexpr Color kCoats[] = {{190, 90, 70, 255}, {90, 150, 110, 255}, {200, 170, 90, 255},
                                    {120, 110, 170, 255}, {170, 170, 175, 255}};
        const std::string& name = walker.gameObject()->name();
        const Color coat = kCoats[std::hash<std::string>{}(name) % std::size(kCoats)];
        const Vec2 m = at_(pose.at);
        const float r = std::max(view_.minimap ? 1.5f : 3.0f, at_.Metres(0.4f));
        if (walker.state() == Pedestrian::State::Fallen) {
            p_.Line(m, at_(pose.at + pose.forward * 1.6f), std::max(2.0f, r * 1.4f), coat.Darker(0.3f));
            return;
        }
        p_.FillCircle(m, r, coat);
        if (view_.minimap) return;
        p_.FillCircle(m, r * 0.55f, {90, 64, 48, 255});  // hair, seen from above
    }

    void DrawFigure(const GameObject& object, const Pose& pose) {
        if (const Pedestrian* walker = object.GetComponent<Pedestrian>())
            return DrawWalker(*walker, pose);
        const Health* health = object.GetComponent<Health>();
        Color color = object.CompareTag("Enemy") ? kEnemy : kCharacter;
        if (!health)  // the stand-ins before the fight, and the people of the cutscenes
            color = ParentNamed(object, "DummyEnemies") ? Color{150, 110, 110, 255}
                                                        : Color{215, 180, 120, 255};
        const Vec2 m = at_(pose.at);
        const float r = std::max(view_.minimap ? 2.5f : 4.0f, at_.Metres(0.6f));
        if (health && health->IsDead()) {
            p_.Line({m.x - r, m.y - r}, {m.x + r, m.y + r}, std::max(2.0f, r / 3),
                    {60, 20, 20, 255});
            p_.Line({m.x - r, m.y + r}, {m.x + r, m.y - r}, std::max(2.0f, r / 3),
                    {60, 20, 20, 255});
            return;
        }
        p_.FillCircle(m, r, color);
        if (view_.minimap) return;
        p_.Ring(m, r, std::max(1.5f, r / 4), color.Darker(0.5f));
        p_.Line(m, at_(pose.at + pose.forward * 1.2f), std::max(2.0f, r / 3), {255, 255, 255, 230});
    }

    void DrawMarker(const Item& item, const Pose& pose) {
        const GameObject& object = *item.object;
        const Vec2 m = at_(pose.at);
        if (object.CompareTag("CarEnterRing")) {
            p_.Ring(m, std::max(6.0f, at_.Metres(2.2f)), std::max(2.0f, at_.Metres(0.35f)), kRing);
        } else if (object.CompareTag("TpsEndPos") || object.name() == "Destination") {
            const float r = std::max(5.0f, at_.Metres(3));
            p_.FillCircle(m, r, kEnd.WithAlpha(90));
            p_.Ring(m, r, std::max(2.0f, at_.Metres(0.4f)), kEnd);
            p_.Line(m, {m.x, m.y - r * 1.4f}, 2, {240, 240, 240, 255});
            const Vec2 flag[3] = {
                {m.x, m.y - r * 1.4f}, {m.x + r * 0.8f, m.y - r * 1.15f}, {m.x, m.y - r * 0.9f}};
            p_.FillPolygon(flag, kEnd);
        } else if (object.CompareTag("ToolTax")) {
            const auto corners = item.collider ? Footprint(*item.collider) : Oriented(pose, 4, 8);
            Polygon(corners, kToll.WithAlpha(120));
            // The barrier across the road, striped as at a real booth.
            for (int i = 0; i < 6; ++i) {
                const float a = i / 6.0f, b = (i + 0.5f) / 6.0f;
                const Vec2 from = corners[0] + (corners[1] - corners[0]) * a;
                const Vec2 to = corners[0] + (corners[1] - corners[0]) * b;
                p_.Line(at_(from), at_(to), std::max(3.0f, at_.Metres(0.6f)), {250, 250, 250, 255});
            }
            if (!view_.minimap)
                p_.Text("TOLL", m.x - 30, m.y - 10, 60, 20, 14, {255, 255, 255, 255},
                        Align::Center);
        } else if (object.CompareTag("Fail")) {
            if (item.collider) Polygon(Footprint(*item.collider), Color{220, 40, 40, 60});
        } else if (ParentNamed(object, "PickUpGuns")) {
            const float r = std::max(5.0f, at_.Metres(0.9f));
            const Vec2 diamond[4] = {
                {m.x, m.y - r}, {m.x + r, m.y}, {m.x, m.y + r}, {m.x - r, m.y}};
            p_.FillPolygon(diamond, {250, 220, 60, 255});
            if (!view_.minimap)
                p_.Text(object.name(), m.x - 40, m.y + r, 80, 16, 12, {255, 255, 255, 255},
                        Align::Center);
        } else if (ParentNamed(object, "Arrows")) {
            const Vec2 side{pose.forward.y, -pose.forward.x};
            const float s = 1.6f;
            const Vec2 arrow[3] = {at_(pose.at + pose.forward * s),
                                   at_(pose.at - pose.forward * s + side * s),
                                   at_(pose.at - pose.forward * s - side * s)};
            p_.FillPolygon(arrow, kRing);
        } else if (item.collider) {
            const auto corners = Footprint(*item.collider);
            for (int i = 0; i < 4; ++i)
                p_.Line(at_(corners[i]), at_(corners[(i + 1) % 4]), 1.5f, {255, 255, 255, 120});
        }
    }

    const Engine& engine_;
    Painter& p_;
    const WorldView& view_;
    Projection at_;
    std::vector<Item> items_;
    bool garageOpen_ = false;
};

// The ground point a camera looks at: along its view to the ground, or below it when it
// looks up or far away.
Vec2 LookedAt(const GameObject& camera) {
    const Vec3 from = camera.position();
    const Vec3 view = camera.rotation().Rotate({0, 0, 1});
    if (view.y < -0.05f && from.y > 0) {
        const float distance = std::min(from.y / -view.y, 60.0f);
        return Ground(from + view * distance);
    }
    return Ground(from);
}

// The display spot an orbit camera circles, if it is one.
const GameObject* OrbitTarget(const GameObject& camera) {
    if (const auto* garage = camera.GetComponent<CameraMotionControl>();
        garage && garage->enabled() && garage->target.get())
        return garage->target.get();
    if (const auto* idle = camera.GetComponent<MouseOrbitScript>();
        idle && idle->enabled() && idle->target.get())
        return idle->target.get();
    return nullptr;
}

}  // namespace

std::optional<WorldView> CameraView(const Engine& engine, int width, int height) {
    // Of the cameras that are on, the last in hierarchy order shows: cutscene cameras sit
    // after the player's.
    const Camera* shown = nullptr;
    engine.ForEachObject([&](GameObject* object) {
        if (!object->activeInHierarchy()) return;
        if (const Camera* camera = object->GetComponent<Camera>(); camera && camera->enabled())
            shown = camera;
    });
    if (!shown) return std::nullopt;
    const GameObject& object = *shown->gameObject();
    WorldView view;
    view.box = {0, 0, static_cast<float>(width), static_cast<float>(height)};
    if (const GameObject* spot = OrbitTarget(object)) {
        view.showroom = true;
        view.centre = Ground(spot->position());
        view.pixelsPerMetre = height / 11.0f;
        // The side of the display that faces the camera is at the bottom of the picture.
        const Vec2 look = view.centre - Ground(object.position());
        const float length = std::sqrt(look.x * look.x + look.y * look.y);
        if (length > 1e-3f) view.up = look * (1 / length);
        return view;
    }
    const ChaseCamera* chase = object.GetComponent<ChaseCamera>();
    if (const CarController* car = chase && chase->enabled() ? chase->target.get() : nullptr) {
        view.centre = Ground(car->gameObject()->position());
        view.pixelsPerMetre = height / 70.0f;
    } else {
        view.centre = LookedAt(object);
        view.pixelsPerMetre = height / 45.0f;
    }
    return view;
}

WorldView MinimapView(const Engine& engine, const GameObject& shownCamera, Box box) {
    // The map keeps the player in its middle: the route starts where the player is, on
    // foot or at the wheel, as the camera shown would follow them.
    Vec2 centre = Ground(shownCamera.position());
    engine.ForEachObject([&](GameObject* object) {
        if (const RouteDrawer* route = object->GetComponent<RouteDrawer>();
            route && route->isActiveAndEnabled())
            if (const GameObject* start = route->start.get()) centre = Ground(start->position());
    });
    WorldView view;
    view.centre = centre;
    view.pixelsPerMetre = box.h / 160.0f;
    view.box = box;
    view.minimap = true;
    return view;
}

void DrawWorld(const Engine& engine, Painter& painter, const WorldView& view) {
    WorldPicture(engine, painter, view).Draw();
}

}  // namespace mobtown
