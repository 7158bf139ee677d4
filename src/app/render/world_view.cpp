#include "app/render/world_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "app/render/ground_tiles.h"
#include "app/render/look_art.h"
#include "level/game_manager.h"
#include "menu/camera_motion_control.h"
#include "menu/mouse_orbit_script.h"
#include "menu/vehicle_selection_n.h"
#include "platform/kits/car_sounds.h"
#include "platform/kits/character.h"
#include "platform/kits/crowd.h"
#include "platform/kits/enemy_ai.h"
#include "platform/kits/health.h"
#include "platform/kits/minimap.h"
#include "platform/kits/road_network.h"
#include "platform/kits/shooter.h"
#include "platform/kits/traffic.h"
#include "platform/kits/traffic_signals.h"
#include "platform/kits/tyre_marks.h"
#include "platform/kits/vehicle.h"
#include "platform/kits/waypoint_follower.h"
#include "platform/physics/physics.h"
#include "platform/ui/camera.h"
#include "platform/ui/look.h"

namespace mobtown {
namespace {

constexpr Color kGrass{78, 112, 66, 255};
constexpr Color kAsphalt{58, 60, 66, 255};
constexpr Color kPavement{150, 148, 140, 255};
constexpr Color kKerb{196, 192, 180, 255};
constexpr Color kWall{118, 110, 102, 255};
constexpr Color kRoof{150, 142, 132, 255};
constexpr Color kShowroomFloor{34, 38, 48, 255};
constexpr Color kMapCar{255, 214, 40, 255};
constexpr Color kMapTraffic{120, 170, 230, 255};
// A box this wide or wider is the ground the city stands on, not a building on it.
constexpr float kTerrainSize = 300;
// Pavement each side of a road, in metres.
constexpr float kPavementWidth = 2.6f;
// How high above the street the picture is seen from: buildings lean away from the
// middle of the screen by their height over this.
constexpr float kEyeHeight = 90;
// Metres of sea one drawing of the water art covers.
constexpr float kWaterTile = 16;

Vec2 Ground(Vec3 p) {
    return {p.x, p.z};
}

float Length(Vec2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// A number in 0..1 that looks random but is always the same for the same `seed`: where
// each spark of a crash flies, the same in every picture of it.
float Scatter(double seed) {
    const double v = std::sin(seed * 12.9898 + 78.233) * 43758.5453;
    return static_cast<float>(v - std::floor(v));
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
    // The screen turn of a ground direction: 0 when it points up the picture.
    float Turn(Vec2 forward) const {
        const float right = forward.x * v_.up.y - forward.y * v_.up.x;
        const float ahead = forward.x * v_.up.x + forward.y * v_.up.y;
        return std::atan2(right, ahead);
    }
    Vec2 Middle() const { return {v_.box.x + v_.box.w / 2, v_.box.y + v_.box.h / 2}; }
    // Whether a thing of `radius` metres around `ground` may show in the box.
    bool Sees(Vec2 ground, float radius) const {
        const Vec2 s = (*this)(ground);
        const float r = Metres(radius);
        return s.x + r >= v_.box.x && s.x - r <= v_.box.x + v_.box.w && s.y + r >= v_.box.y &&
               s.y - r <= v_.box.y + v_.box.h;
    }
    // Whether a strip from `a` to `b`, `reach` metres wide each side, may show in the box.
    bool SeesStrip(Vec2 a, Vec2 b, float reach) const {
        const Vec2 sa = (*this)(a), sb = (*this)(b);
        const float r = Metres(reach);
        return std::max(sa.x, sb.x) + r >= v_.box.x && std::min(sa.x, sb.x) - r <= v_.box.x + v_.box.w &&
               std::max(sa.y, sb.y) + r >= v_.box.y && std::min(sa.y, sb.y) - r <= v_.box.y + v_.box.h;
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

enum class Kind { Terrain, Flat, Building, Marker, Car, Figure };

struct Item {
    Kind kind;
    const GameObject* object;
    const Collider* collider;  // the shape, when the thing has one
    const Look* look;          // how it is drawn; the traffic's spawner holds its cars' look
    int pick = 0;              // which of the look's models it shows
    bool locked = false;       // a vehicle on show that the player does not own yet
};

// A volume one walks or drives over: flat, and wider than anything that lies on it.
bool IsFloor(const Item& item) {
    constexpr float kFloorHeight = 0.5f, kFloorSide = 8;
    const Collider* c = item.collider;
    return c && c->isTrigger && std::abs(c->size.y) <= kFloorHeight &&
           std::min(std::abs(c->size.x), std::abs(c->size.z)) >= kFloorSide;
}

bool UnderAny(const GameObject& object, const std::vector<const GameObject*>& parents) {
    return object.parent() &&
           std::find(parents.begin(), parents.end(), object.parent()) != parents.end();
}

// What one frame gathers, kept between frames so a steady frame allocates nothing.
struct Scratch {
    std::vector<Item> items;
    std::vector<const GameObject*> trafficParents;
    std::vector<const Look*> trafficLooks;
    std::vector<const CrowdSpawner*> crowds;  // each walker's spawner, by its people's parent
    std::vector<std::pair<const GameObject*, bool>> shown;  // garage models, locked or not
    TrafficSignals signals;  // reads the lights' plan once per road network
    std::string partName;    // the art name of a figure's part
};

Scratch& FrameScratch() {
    static Scratch scratch;
    return scratch;
}

class WorldPicture {
  public:
    WorldPicture(const Engine& engine, Painter& painter, const WorldView& view)
        : engine_(engine), p_(painter), view_(view), at_(view), s_(FrameScratch()) {}

    void Draw() {
        Collect();
        if (view_.settled)
            LayGround();
        else
            DrawGround();
        if (!view_.minimap) {
            DrawWaves();
            DrawSignals(false);
        }
        if (!view_.minimap) DrawTyreMarks();
        DrawRoute();
        if (view_.minimap) {
            // The map's things over its streets and roofs, the player's arrow on top.
            DrawMarkers(true);
            DrawMarkers(false);
            for (Kind kind : {Kind::Car, Kind::Figure}) DrawAll(kind);
            DrawPlayerArrow();
            return;
        }
        // Floors laid on the ground (a yard's slabs, a quay, a pier, a drive) go down
        // before the other markers, so a gun or a ring lying on one is never under it.
        DrawMarkers(true);
        DrawMarkers(false);
        DrawAll(Kind::Car);
        // Walls and roofs stand over the cars on the street beside them; people are drawn
        // last, so one in a yard or up on a roof is never lost under it.
        DrawAll(Kind::Building);
        DrawAll(Kind::Figure);
        for (const Item& item : s_.items)
            if (item.kind == Kind::Figure) DrawShot(item);
        if (!view_.showroom)
            if (const GameObject* player = PlayerOnFoot()) {
                DrawGunmenOffThePicture(*player);
                DrawLowHealthEdge(*player);
            }
    }

    // The character the on-foot camera follows, while it is out in the world.
    const GameObject* PlayerOnFoot() const {
        const GameObject* player = nullptr;
        engine_.ForEachObject([&](GameObject* object) {
            if (player || !object->activeInHierarchy()) return;
            if (const auto* rig = object->GetComponent<CameraController>())
                if (const GameObject* target = rig->target.get();
                    target && target->activeInHierarchy())
                    player = target;
        });
        return player;
    }

    // A gunman after the player from beyond the picture's edge: a red arrow on the edge
    // points to him, so a player on foot knows where the shots come from.
    void DrawGunmenOffThePicture(const GameObject& player) {
        const Box& b = view_.box;
        // Inside the picture, clear of the banners along its top.
        const float unit = b.h / 720;
        const float left = b.x + 34 * unit, right = b.x + b.w - 34 * unit;
        const float top = b.y + 112 * unit, bottom = b.y + b.h - 34 * unit;
        const Vec2 middle{b.x + b.w / 2, b.y + b.h / 2};
        for (const Item& item : s_.items) {
            const EnemyAI* enemy =
                item.kind == Kind::Figure ? item.object->GetComponent<EnemyAI>() : nullptr;
            if (!enemy || !enemy->IsAlive() || enemy->state() == EnemyAI::State::Idle ||
                enemy->target.get() != &player)
                continue;
            const Vec2 at = at_(PoseOf(*item.object).at);
            if (at.x >= b.x && at.x <= b.x + b.w && at.y >= b.y && at.y <= b.y + b.h) continue;
            // Where the line from the middle to him meets the inner edge.
            const Vec2 to = at - middle;
            float reach = 1;
            if (to.x > 0) reach = std::min(reach, (right - middle.x) / to.x);
            if (to.x < 0) reach = std::min(reach, (left - middle.x) / to.x);
            if (to.y > 0) reach = std::min(reach, (bottom - middle.y) / to.y);
            if (to.y < 0) reach = std::min(reach, (top - middle.y) / to.y);
            const Vec2 tip = middle + to * reach;
            const Vec2 dir = to * (1 / Length(to));
            const Vec2 across{-dir.y, dir.x};
            for (const auto& [size, color] : {std::pair{27 * unit, Color{255, 255, 255, 230}},
                                               std::pair{22 * unit, Color{230, 40, 35, 245}}}) {
                const Vec2 head = tip - dir * (27 * unit - size);
                const Vec2 points[] = {head, head - dir * size + across * (size * 0.65f),
                                       head - dir * (size * 0.55f),
                                       head - dir * size - across * (size * 0.65f)};
                p_.FillPolygon(points, color);
            }
        }
    }

    // The ground and what lies flat on it: the sea's bed, the roads with their marks and
    // stop lines, and the shadows of the buildings.
    void DrawGround() {
        p_.FillRect(view_.box.x, view_.box.y, view_.box.w, view_.box.h,
                    view_.showroom ? kShowroomFloor : kGrass);
        if (view_.showroom) DrawShowroomFloor();
        DrawAll(Kind::Terrain);
        DrawAll(Kind::Flat);
        DrawRoads();
        if (view_.minimap) {
            // Seen from high above, the buildings are their roofs.
            for (const Item& item : s_.items)
                if (item.kind == Kind::Building) DrawMapBlock(item);
            return;
        }
        DrawSignals(true);
        for (const Item& item : s_.items)
            if (item.kind == Kind::Building) DrawShadow(item);
    }

  private:
    // The ground from the cached tiles, the missing ones drawn as they are needed.
    void LayGround() {
        static GroundTiles tiles;
        tiles.Lay(p_, view_, GroundState(), [this](Painter& tile, const WorldView& part) {
            WorldPicture(engine_, tile, part).DrawGround();
        });
    }

    // A fingerprint of everything the ground is drawn from: where the ground, the sea, the
    // buildings and the roads lie, their sizes and looks. Whatever moves or changes on the
    // ground gives another.
    std::uint64_t GroundState() const {
        std::uint64_t hash = 1469598103934665603ull;
        auto mix = [&hash](const void* data, size_t size) {
            const auto* bytes = static_cast<const unsigned char*>(data);
            for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
        };
        auto number = [&mix](float v) { mix(&v, sizeof v); };
        for (const Item& item : s_.items) {
            if (item.kind != Kind::Terrain && item.kind != Kind::Flat && item.kind != Kind::Building)
                continue;
            mix(&item.kind, sizeof item.kind);
            if (item.collider) {
                for (const Vec2 corner : Footprint(*item.collider)) number(corner.x), number(corner.y);
                number(item.collider->size.y);
            }
            if (item.look) {
                mix(item.look->art.data(), item.look->art.size());
                mix(item.look->tint.data(), item.look->tint.size());
            }
        }
        if (const RoadNetwork* network = RoadNetwork::Active(engine_)) {
            for (const Vec3& junction : network->junctions.items) number(junction.x), number(junction.z);
            for (const Road& road : network->roads.items) {
                mix(&road.from, sizeof road.from);
                mix(&road.to, sizeof road.to);
                mix(&road.lanes, sizeof road.lanes);
                number(road.width);
            }
        }
        return hash;
    }

    void DrawAll(Kind kind) {
        for (const Item& item : s_.items)
            if (item.kind == kind) DrawItem(item);
    }

    void DrawMarkers(bool floors) {
        for (const Item& item : s_.items)
            if (item.kind == Kind::Marker && IsFloor(item) == floors) DrawItem(item);
    }

    // At each junction with lights, on every road into it: the stop line across the lanes
    // coming in (`lines`), or the lamp at their kerb, lit in the colour they have now.
    void DrawSignals(bool lines) {
        const RoadNetwork* network = RoadNetwork::Active(engine_);
        if (!network || view_.minimap) return;
        TrafficSignals& signals = s_.signals;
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
                if (lines) {
                    if (!at_.Sees(line, road.width)) continue;
                    p_.Line(at_(line), at_(line + right * (road.width / 2)),
                            std::max(1.5f, at_.Metres(0.4f)), {235, 235, 235, 255});
                    continue;
                }
                const Vec2 post = line + right * (road.width / 2 + 0.9f);
                if (!at_.Sees(post, 1)) continue;
                const Color lit = lamp == Lamp::Green   ? Color{60, 230, 90, 255}
                                  : lamp == Lamp::Amber ? Color{255, 190, 40, 255}
                                                        : Color{235, 45, 45, 255};
                p_.FillCircle(at_(post), std::max(2.5f, at_.Metres(0.75f)), {24, 24, 28, 255});
                p_.FillCircle(at_(post), std::max(2.0f, at_.Metres(0.55f)), lit);
                p_.Glow(at_(post), std::max(4.0f, at_.Metres(1.6f)), lit.WithAlpha(90));
            }
        }
    }

    static bool ValidRoad(const RoadNetwork& network, const Road& road) {
        const int count = network.junctions.Count();
        return road.from >= 0 && road.to >= 0 && road.from < count && road.to < count &&
               road.from != road.to;
    }

    // Pavements with their kerbs first, then asphalt over them, then the marks, so
    // junctions stay clean. The map keeps the pavements, the asphalt and the middle line.
    void DrawRoads() {
        const RoadNetwork* network = RoadNetwork::Active(engine_);
        if (!network) return;
        if (view_.minimap) {
            for (const Road& road : network->roads.items)
                if (ValidRoad(*network, road)) Stretch(*network, road, 2 * kPavementWidth, kPavement);
            for (const Road& road : network->roads.items)
                if (ValidRoad(*network, road)) Stretch(*network, road, 0, kAsphalt);
            for (const Road& road : network->roads.items) {
                if (!ValidRoad(*network, road) || road.lanes < 2) continue;
                const Vec2 a = Ground(network->Junction(road.from)),
                           b = Ground(network->Junction(road.to));
                const Vec2 d = b - a;
                const float length = Length(d);
                if (length <= 2 * road.width) continue;
                const Vec2 along = d * (1 / length);
                p_.Line(at_(a + along * road.width), at_(b - along * road.width), 1,
                        {235, 200, 60, 200});
            }
            return;
        }
        const float kerb = 0.35f;
        for (const Road& road : network->roads.items)
            if (ValidRoad(*network, road)) Stretch(*network, road, 2 * kPavementWidth, kPavement);
        for (const Road& road : network->roads.items)
            if (ValidRoad(*network, road)) Stretch(*network, road, 2 * kerb, kKerb);
        for (const Road& road : network->roads.items)
            if (ValidRoad(*network, road)) Stretch(*network, road, 0, kAsphalt);
        for (const Road& road : network->roads.items) {
            if (!ValidRoad(*network, road)) continue;
            const Vec2 a = Ground(network->Junction(road.from)),
                       b = Ground(network->Junction(road.to));
            DrawLaneMarks(a, b, road);
        }
    }

    // The road's strip widened by `extra` metres, with round ends that fill its junctions.
    void Stretch(const RoadNetwork& network, const Road& road, float extra, Color color) {
        const Vec2 a = Ground(network.Junction(road.from)), b = Ground(network.Junction(road.to));
        const float width = at_.Metres(std::max(1.0f, road.width) + extra);
        const float half = (std::max(1.0f, road.width) + extra) / 2;
        // A square's corner lies half the square's diagonal from its middle.
        if (!at_.SeesStrip(a, b, half * 1.5f)) return;
        p_.Line(at_(a), at_(b), width, color);
        // Square ends on the ground, so a junction stays square in a turned view.
        for (const Vec2 end : {a, b})
            Polygon({end + Vec2{-half, -half}, end + Vec2{half, -half}, end + Vec2{half, half},
                     end + Vec2{-half, half}},
                    color);
    }

    // A solid yellow line between the two directions, dashed white lines between lanes of
    // one direction, zebra crossings where the road meets a junction.
    void DrawLaneMarks(Vec2 a, Vec2 b, const Road& road) {
        const Vec2 d = b - a;
        const float length = Length(d);
        const float keepClear = road.width * 0.9f;
        if (length <= 2 * keepClear || !at_.SeesStrip(a, b, road.width)) return;
        const Vec2 along = d * (1 / length);
        const Vec2 across{along.y, -along.x};
        const Vec2 from = a + along * keepClear;
        const Vec2 to = b - along * keepClear;
        const float thin = std::max(1.0f, at_.Metres(0.15f));
        if (road.lanes >= 2)
            p_.Line(at_(from), at_(to), std::max(1.5f, at_.Metres(0.25f)), {235, 200, 60, 255});
        const float laneWidth = road.width / static_cast<float>(std::max(1, road.lanes));
        const int perSide = road.lanes / 2;
        for (int k = 1; k < perSide; ++k)
            for (float side : {-1.0f, 1.0f}) {
                const Vec2 offset = across * (side * laneWidth * static_cast<float>(k));
                for (float s = 0; s < length - 2 * keepClear; s += 6)
                    p_.AddLine(at_(from + offset + along * s),
                               at_(from + offset + along * std::min(s + 3, length - 2 * keepClear)));
                p_.StrokeLines(thin, {235, 235, 235, 255});
            }
        // Zebra stripes across the road's end at both junctions.
        const float stripe = 0.6f;
        for (const auto& [end, inward] : {std::pair{a, along}, std::pair{b, along * -1.0f}}) {
            const Vec2 base = end + inward * (road.width * 0.55f);
            if (!at_.Sees(base, road.width)) continue;
            for (float s = -road.width / 2 + 0.5f; s < road.width / 2 - 0.3f; s += 2 * stripe)
                p_.AddLine(at_(base + across * s), at_(base + across * s + inward * 2.2f));
            p_.StrokeLines(at_.Metres(stripe), {230, 230, 225, 220});
        }
    }

    // The route the minimap shows, from where the player is to where the level wants them;
    // on the street it pulses gently.
    void DrawRoute() {
        const float pulse = 0.75f + 0.25f * static_cast<float>(std::sin(engine_.realTime * 4.0));
        engine_.ForEachObject([&](GameObject* object) {
            const RouteDrawer* route = object->GetComponent<RouteDrawer>();
            if (!route || !route->isActiveAndEnabled()) return;
            const auto& points = route->path().items;
            const float width = view_.minimap ? 4.0f : std::max(3.0f, at_.Metres(0.9f));
            const auto alpha = static_cast<unsigned char>(view_.minimap ? 255 : 150 * pulse);
            // On the map a dark edge keeps the line clear of the streets under it.
            if (view_.minimap)
                for (size_t i = 0; i + 1 < points.size(); ++i)
                    p_.Line(at_(Ground(points[i])), at_(Ground(points[i + 1])), width + 2.5f,
                            {10, 40, 80, 220});
            for (size_t i = 0; i + 1 < points.size(); ++i)
                p_.Line(at_(Ground(points[i])), at_(Ground(points[i + 1])), width,
                        {60, 170, 255, alpha});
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
        p_.Glow(stand, at_.Metres(4.5f), {255, 230, 160, 70});
        p_.FillCircle(stand, at_.Metres(2.8f), kShowroomFloor.Lighter(0.16f));
        p_.Ring(stand, at_.Metres(2.8f), std::max(2.0f, at_.Metres(0.12f)),
                kShowroomFloor.Lighter(0.4f));
    }

    // The display models of the open garage, locked while they are for sale. A closed
    // garage's models stay out of the menus' backdrop.
    void GarageModels() {
        s_.shown.clear();
        engine_.ForEachObject([&](GameObject* object) {
            const auto* garage = object->GetComponent<VehicleSelectionN>();
            if (!garage || !garage->isActiveAndEnabled()) return;
            garageOpen_ = true;
            const GameObject* buy = garage->buyButton.get();
            const bool forSale = buy && buy->activeInHierarchy();
            for (int i = 0; i < garage->Vehicle.Count(); ++i)
                if (const GameObject* model = garage->Vehicle.items[i].get())
                    s_.shown.push_back({model, forSale});
        });
    }

    void Collect() {
        s_.items.clear();
        s_.trafficParents.clear();
        s_.trafficLooks.clear();
        s_.crowds.clear();
        engine_.ForEachObject([&](GameObject* object) {
            if (const auto* spawner = object->GetComponent<TrafficSpawner>())
                if (const GameObject* parent = spawner->carsParent.get()) {
                    s_.trafficParents.push_back(parent);
                    s_.trafficLooks.push_back(object->GetComponent<Look>());
                }
            if (const auto* crowd = object->GetComponent<CrowdSpawner>())
                if (crowd->peopleParent.get()) s_.crowds.push_back(crowd);
        });
        GarageModels();
        engine_.ForEachObject([&](GameObject* object) {
            // Widgets belong to the screen's canvases, not to the ground.
            if (!object->activeInHierarchy() || object->GetComponent<UIElement>()) return;
            const Collider* collider = nullptr;
            for (const auto& c : object->components())
                if (auto* box = dynamic_cast<const Collider*>(c.get());
                    box && box->enabled() && !collider)
                    collider = box;
            const Look* look = object->GetComponent<Look>();
            const auto onShow = std::find_if(s_.shown.begin(), s_.shown.end(),
                                             [&](const auto& m) { return m.first == object; });
            if (const Pedestrian* walker = object->GetComponent<Pedestrian>()) {
                // The crowd's spawner holds its walkers' looks.
                for (const CrowdSpawner* crowd : s_.crowds)
                    if (crowd->peopleParent.get() == object->parent())
                        items_push({Kind::Figure, object, collider,
                                    crowd->gameObject()->GetComponent<Look>(), walker->serial});
            } else if (onShow != s_.shown.end()) {
                items_push({Kind::Car, object, collider, look, 0, onShow->second});
            } else if (UnderAny(*object, s_.trafficParents)) {
                const size_t at =
                    static_cast<size_t>(std::find(s_.trafficParents.begin(),
                                                  s_.trafficParents.end(), object->parent()) -
                                        s_.trafficParents.begin());
                const TrafficCar* car = object->GetComponent<TrafficCar>();
                items_push(
                    {Kind::Car, object, collider, s_.trafficLooks[at], car ? car->serial : 0});
            } else if (object->GetComponent<CarController>()) {
                items_push({Kind::Car, object, collider, look});
            } else if (object->GetComponent<Health>() || object->GetComponent<WaypointFollower>() ||
                       (look && look->figure)) {
                items_push({Kind::Figure, object, collider, look});
            } else if (collider && !collider->isTrigger && !collider->attachedRigidbody() &&
                       !(look && look->flat)) {
                const bool wide = std::abs(collider->size.x) >= kTerrainSize ||
                                  std::abs(collider->size.z) >= kTerrainSize;
                items_push({wide ? Kind::Terrain : Kind::Building, object, collider, look});
            } else if (look && look->flat) {
                items_push({Kind::Flat, object, collider, look});
            } else if (look) {
                items_push({Kind::Marker, object, collider, look});
            }
        });
    }

    void items_push(const Item& item) { s_.items.push_back(item); }

    void Polygon(const std::array<Vec2, 4>& ground, Color color) {
        std::array<Vec2, 4> screen;
        for (int i = 0; i < 4; ++i) screen[i] = at_(ground[i]);
        p_.FillPolygon(screen, color);
    }

    // The look's art laid over a ground box of `length` by `width` metres facing `forward`.
    bool ArtOnGround(const Look& look, int pick, Vec2 centre, Vec2 forward, float length,
                     float width, Color tint = kWhite) {
        const Vec2 m = at_(centre);
        const float w = at_.Metres(width), h = at_.Metres(length);
        return DrawLookArt(p_, look, pick, m.x - w / 2, m.y - h / 2, w, h, tint, at_.Turn(forward));
    }

    float Radius(const Item& item) const {
        return item.collider
                   ? std::max(std::abs(item.collider->size.x), std::abs(item.collider->size.z)) + 10
                   : 10;
    }

    void DrawItem(const Item& item) {
        const GameObject& object = *item.object;
        const Pose pose = PoseOf(object);
        if (!at_.Sees(pose.at, Radius(item))) return;
        switch (item.kind) {
            case Kind::Terrain:
                Polygon(Footprint(*item.collider), kGrass.Darker(0.05f));
                break;
            case Kind::Flat:
                DrawFlat(item);
                break;
            case Kind::Building:
                DrawBuilding(item, pose);
                break;
            case Kind::Marker:
                DrawMarker(item, pose);
                break;
            case Kind::Car:
                DrawCar(item, pose);
                break;
            case Kind::Figure:
                DrawFigure(item, pose);
                break;
        }
    }

    // Ground art (the sea's bed): the look's art repeated over the collider's box.
    void DrawFlat(const Item& item) {
        if (!item.collider) return;
        const auto corners = Footprint(*item.collider);
        Polygon(corners, {42, 94, 156, 255});
        if (!item.look) return;
        const float reach = std::max(view_.box.w, view_.box.h) / view_.pixelsPerMetre / 2 + kWaterTile;
        ClipTo(corners);
        const Vec2 origin{std::floor(view_.centre.x / kWaterTile) * kWaterTile,
                          std::floor(view_.centre.y / kWaterTile) * kWaterTile};
        for (float x = -reach; x <= reach; x += kWaterTile)
            for (float z = -reach; z <= reach; z += kWaterTile)
                ArtOnGround(*item.look, 0, origin + Vec2{x, z}, {0, 1}, kWaterTile + 0.1f,
                            kWaterTile + 0.1f);
        cairo_restore(p_.cairo());
    }

    // Drawing stays inside the ground polygon until the next cairo_restore.
    void ClipTo(const std::array<Vec2, 4>& ground) {
        cairo_t* cr = p_.cairo();
        cairo_save(cr);
        const Vec2 first = at_(ground[0]);
        cairo_move_to(cr, first.x, first.y);
        for (int i = 1; i < 4; ++i) cairo_line_to(cr, at_(ground[i]).x, at_(ground[i]).y);
        cairo_close_path(cr);
        cairo_clip(cr);
    }

    // Over the still sea: crests that roll with the wind and rise and sink as they go.
    void DrawWaves() {
        for (const Item& item : s_.items) {
            if (item.kind != Kind::Flat || !item.collider || !item.look) continue;
            const auto corners = Footprint(*item.collider);
            float left = 1e30f, right = -1e30f, top = 1e30f, bottom = -1e30f;
            for (const Vec2 c : corners) {
                const Vec2 s = at_(c);
                left = std::min(left, s.x), right = std::max(right, s.x);
                top = std::min(top, s.y), bottom = std::max(bottom, s.y);
            }
            if (right < view_.box.x || left > view_.box.x + view_.box.w || bottom < view_.box.y ||
                top > view_.box.y + view_.box.h)
                continue;
            ClipTo(corners);
            const float cell = kWaterTile / 2;
            const float reach = std::max(view_.box.w, view_.box.h) / view_.pixelsPerMetre / 2 + cell;
            const float drift = static_cast<float>(std::fmod(engine_.realTime * 1.2, cell));
            const Vec2 origin{std::floor(view_.centre.x / cell) * cell,
                              std::floor(view_.centre.y / cell) * cell};
            cairo_t* cr = p_.cairo();
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_width(cr, std::max(1.5f, at_.Metres(0.35f)));
            int row = 0;
            for (float z = -reach; z <= reach; z += cell, ++row)
                for (float x = -reach; x <= reach; x += cell) {
                    // Each crest has its own beat, from where it is.
                    const Vec2 at = origin + Vec2{x + drift + (row % 2) * cell * 0.5f, z};
                    const float beat = static_cast<float>(
                        std::sin(engine_.realTime * 1.7 + at.x * 0.37 + at.y * 0.61));
                    const float half = cell * (0.18f + 0.08f * beat);
                    const Vec2 a = at_(at - Vec2{half, 0}), b = at_(at + Vec2{half, 0});
                    const Vec2 top = at_(at + Vec2{0, cell * 0.12f});
                    cairo_move_to(cr, a.x, a.y);
                    cairo_curve_to(cr, top.x - (b.x - a.x) / 4, top.y, top.x + (b.x - a.x) / 4,
                                   top.y, b.x, b.y);
                    cairo_set_source_rgba(cr, 0.78, 0.9, 1.0, 0.28 + 0.2 * beat);
                    cairo_stroke(cr);
                }
            cairo_restore(cr);
        }
    }

    float HeightOf(const Item& item) const {
        return std::clamp(std::abs(item.collider->size.y), 2.0f, 60.0f);
    }

    // Where the top of a point `height` metres above the ground shows: pushed away from
    // the eye, as from a camera looking straight down.
    Vec2 Raised(Vec2 screen, float height) const {
        const Vec2 m = view_.eye ? at_(*view_.eye) : at_.Middle();
        const float rise = height / kEyeHeight;
        return screen + (screen - m) * rise;
    }

    void DrawShadow(const Item& item) {
        const float h = HeightOf(item);
        if (!at_.Sees(PoseOf(*item.object).at, Radius(item) + h)) return;
        const auto corners = Footprint(*item.collider);
        // The low sun stands to the upper left: shadows fall to the lower right.
        const Vec2 cast{h * 0.35f, -h * 0.35f};
        std::array<Vec2, 6> shade;
        const Vec2 o[6] = {corners[0],        corners[1],        corners[1] + cast,
                           corners[2] + cast, corners[3] + cast, corners[3]};
        for (int i = 0; i < 6; ++i) shade[i] = at_(o[i]);
        p_.FillPolygon(shade, {0, 0, 0, 60});
        std::array<Vec2, 4> moved;
        for (int i = 0; i < 4; ++i) moved[i] = at_(corners[i] + cast);
        p_.FillPolygon(moved, {0, 0, 0, 60});
    }

    static bool Inside(const std::array<Vec2, 4>& quad, Vec2 point) {
        bool left = false, right = false;
        for (int i = 0; i < 4; ++i) {
            const Vec2 a = quad[i], b = quad[(i + 1) % 4];
            const float cross = (b.x - a.x) * (point.y - a.y) - (b.y - a.y) * (point.x - a.x);
            (cross < 0 ? left : right) = true;
        }
        return !(left && right);
    }

    // The inside of a building the camera looks into: a tiled concrete floor, so the room
    // reads as a room and whoever stands there shows.
    void DrawOpenFloor(const std::array<Vec2, 4>& corners) {
        constexpr Color kFloor{156, 150, 140, 255};
        Polygon(corners, kFloor);
        ClipTo(corners);
        const float tile = 2.5f;
        const float reach = std::max(view_.box.w, view_.box.h) / view_.pixelsPerMetre / 2 + tile;
        const Vec2 origin{std::round(view_.centre.x / tile) * tile,
                          std::round(view_.centre.y / tile) * tile};
        const float seam = std::max(1.0f, at_.Metres(0.06f));
        for (float k = -reach; k <= reach; k += tile) {
            p_.Line(at_(origin + Vec2{k, -reach}), at_(origin + Vec2{k, reach}), seam,
                    kFloor.Darker(0.18f));
            p_.Line(at_(origin + Vec2{-reach, k}), at_(origin + Vec2{reach, k}), seam,
                    kFloor.Darker(0.18f));
        }
        cairo_restore(p_.cairo());
    }

    // Walls that lean away from the middle of the picture under a roof of the look's art.
    void DrawBuilding(const Item& item, const Pose& pose) {
        const auto corners = Footprint(*item.collider);
        const bool open = view_.opensOver && Inside(corners, view_.focus);
        if (open) DrawOpenFloor(corners);
        // Opened, only the foot of its walls stands.
        const float h = open ? 1.2f : HeightOf(item);
        std::array<Vec2, 4> base, top;
        for (int i = 0; i < 4; ++i) {
            base[i] = at_(corners[i]);
            top[i] = Raised(base[i], h);
        }
        const Color wall = item.look ? TintOf(item.look->tint) : kWall;
        const Color tone = wall == kWhite ? kWall : wall;
        for (int i = 0; i < 4; ++i) {
            const int j = (i + 1) % 4;
            const Vec2 face[4] = {base[i], base[j], top[j], top[i]};
            // Faces turned towards the light are lighter: shade by the wall's direction.
            const Vec2 edge = base[j] - base[i];
            const float light = 0.5f + 0.5f * (edge.x - edge.y) / std::max(1.0f, Length(edge));
            p_.FillPolygon(face, tone.Darker(0.32f - 0.22f * light));
            // Storeys: a line of windows every few metres up the wall.
            for (float storey = 3; storey < h - 1; storey += 3.5f) {
                const float share = storey / h;
                p_.Line(base[i] + (top[i] - base[i]) * share, base[j] + (top[j] - base[j]) * share,
                        std::max(1.0f, at_.Metres(0.5f) * (1 + share * h / kEyeHeight)),
                        {255, 226, 150, 60});
            }
        }
        if (open) return;
        // The roof: the footprint raised, drawn with the look's art when it has one.
        const Vec2 mid = (top[0] + top[2]) * 0.5f;
        const float wide = Length(top[1] - top[0]), deep = Length(top[3] - top[0]);
        const float turn = std::atan2(top[1].y - top[0].y, top[1].x - top[0].x);
        const bool drawn = item.look && !item.look->art.empty() &&
                           p_.Art(ModelOf(*item.look, 0), mid.x - wide / 2, mid.y - deep / 2, wide,
                                  deep, kWhite, turn);
        if (!drawn) p_.FillPolygon(top, kRoof);
        (void)pose;
    }

    // A building on the map: its roof's art on its footprint over a shadow cast as in the
    // street.
    void DrawMapBlock(const Item& item) {
        const auto corners = Footprint(*item.collider);
        const Pose pose = PoseOf(*item.object);
        if (!at_.Sees(pose.at, Radius(item))) return;
        const float lift = std::min(HeightOf(item), 30.0f) * 0.12f;
        std::array<Vec2, 4> shade;
        for (int i = 0; i < 4; ++i) shade[i] = corners[i] + Vec2{lift, -lift};
        Polygon(shade, {0, 0, 0, 70});
        const Color wall = item.look ? TintOf(item.look->tint) : kWall;
        Polygon(corners, wall == kWhite ? kRoof : wall.Lighter(0.2f));
        if (!item.look || item.look->art.empty()) return;
        const Vec2 a = at_(corners[0]), b = at_(corners[1]), d = at_(corners[3]);
        const Vec2 mid = (a + at_(corners[2])) * 0.5f;
        const float wide = Length(b - a), deep = Length(d - a);
        p_.Art(ModelOf(*item.look, 0), mid.x - wide / 2, mid.y - deep / 2, wide, deep, kWhite,
               std::atan2(b.y - a.y, b.x - a.x));
    }

    // The player on the map: an arrow the way they face, over a glow that finds it.
    void DrawPlayerArrow() {
        const GameObject* player = view_.player;
        if (!player || !player->activeInHierarchy()) return;
        const Pose pose = PoseOf(*player);
        const Vec2 m = at_(pose.at);
        const float size = std::max(14.0f, view_.box.h * 0.085f);
        p_.Glow(m, size * 1.1f, {255, 240, 170, 120});
        p_.Art("player_arrow", m.x - size / 2, m.y - size / 2, size, size, kWhite,
               at_.Turn(pose.forward));
    }

    void DrawCar(const Item& item, const Pose& pose) {
        const float length = item.collider ? std::max(2.0f, std::abs(item.collider->size.z)) : 4.4f;
        const float width = item.collider ? std::max(1.2f, std::abs(item.collider->size.x)) : 2.0f;
        const CarController* drive = item.object->GetComponent<CarController>();
        if (view_.minimap) {
            if (item.object == view_.player) return;  // the arrow shows it
            const float r = std::max(2.5f, at_.Metres(2.2f));
            p_.FillCircle(at_(pose.at), r + 1, {20, 22, 26, 200});
            p_.FillCircle(at_(pose.at), r, drive ? kMapCar : kMapTraffic);
            return;
        }
        const Vec2 side{pose.forward.y, -pose.forward.x};
        // A shadow under the body, cast to the lower right as the buildings' are.
        const Vec2 cast{0.35f, -0.35f};
        Polygon({pose.at + cast + pose.forward * (length * 0.48f) + side * (width * 0.48f),
                 pose.at + cast + pose.forward * (length * 0.48f) - side * (width * 0.48f),
                 pose.at + cast - pose.forward * (length * 0.48f) - side * (width * 0.48f),
                 pose.at + cast - pose.forward * (length * 0.48f) + side * (width * 0.48f)},
                {0, 0, 0, 70});
        const float steer = drive ? drive->steer() * 0.5f : 0;
        // Wheels first, the front pair turned with the steering.
        for (float along : {-0.3f * length, 0.3f * length})
            for (float across : {-0.44f * width, 0.44f * width}) {
                const Vec2 at = pose.at + pose.forward * along + side * across;
                const float turn = along > 0 ? steer : 0;
                const Vec2 f{pose.forward.x * std::cos(turn) - pose.forward.y * std::sin(turn),
                             pose.forward.x * std::sin(turn) + pose.forward.y * std::cos(turn)};
                const Vec2 s = at_(at);
                const float ww = at_.Metres(0.32f * width), wl = at_.Metres(0.19f * length);
                p_.Art("car_wheel", s.x - ww / 2, s.y - wl / 2, ww, wl, kWhite, at_.Turn(f));
            }
        if (!item.look || !ArtOnGround(*item.look, item.pick, pose.at, pose.forward, length, width))
            p_.FillPolygon(
                std::array<Vec2, 4>{
                    at_(pose.at + pose.forward * (length / 2) + side * (width / 2)),
                    at_(pose.at + pose.forward * (length / 2) - side * (width / 2)),
                    at_(pose.at - pose.forward * (length / 2) - side * (width / 2)),
                    at_(pose.at - pose.forward * (length / 2) + side * (width / 2))},
                {140, 140, 150, 255});
        if (drive && !view_.showroom) {
            // Brake lamps light on the brake and in reverse; the headlights throw a beam
            // while the engine runs.
            if (drive->throttle() < -0.05f)
                for (float across : {-0.3f * width, 0.3f * width})
                    p_.Glow(at_(pose.at - pose.forward * (length * 0.5f) + side * across),
                            at_.Metres(0.9f), {255, 40, 30, 230});
            if (drive->engineRunning())
                for (float across : {-0.3f * width, 0.3f * width})
                    p_.Glow(at_(pose.at + pose.forward * (length * 0.62f) + side * across),
                            at_.Metres(1.4f), {255, 245, 190, 110});
        }
        if (!view_.showroom) DrawCarEffects(item, pose, length, width);
        if (item.locked) DrawPadlock(p_, at_(pose.at), at_.Metres(width * 0.8f));
    }

    // The marks the player's cars left sliding, darkest where laid last, gone in a while.
    void DrawTyreMarks() {
        constexpr double kFade = 12;  // seconds a mark lasts
        for (const Item& item : s_.items) {
            if (item.kind != Kind::Car) continue;
            const TyreMarks* marks = item.object->GetComponent<TyreMarks>();
            if (!marks) continue;
            for (const TyreMarks::Stretch& stretch : marks->stretches()) {
                const double age = engine_.time - stretch.at;
                if (stretch.at < 0 || age < 0 || age > kFade) continue;
                const Vec2 a = Ground(stretch.from), b = Ground(stretch.to);
                if (!at_.Sees(a, 1)) continue;
                const auto alpha = static_cast<unsigned char>(
                    150 * stretch.strength * (1 - age / kFade) + 0.5);
                p_.Line(at_(a), at_(b), std::max(1.5f, at_.Metres(0.3f)), {22, 22, 24, alpha});
            }
        }
    }

    // What a running car throws out behind it: exhaust puffs that drift back, grow and
    // thin out (more of them on the throttle); on a hard slide, tyre smoke rolling off the
    // rear wheels; after a crash, a flash and sparks flying from the front.
    void DrawCarEffects(const Item& item, const Pose& pose, float length, float width) {
        const CarController* drive = item.object->GetComponent<CarController>();
        if (!drive) return;
        const Vec2 side{pose.forward.y, -pose.forward.x};
        const double t = engine_.realTime;
        if (drive->engineRunning()) {
            const float rate = 1.5f + 2.5f * std::fabs(drive->throttle());
            const Vec2 pipe = pose.at - pose.forward * (length * 0.52f) + side * (width * 0.25f);
            for (int i = 0; i < 5; ++i) {
                const float age = static_cast<float>(std::fmod(t * rate / 5 + i / 5.0, 1.0));
                const Vec2 at = pipe - pose.forward * (age * 1.8f) +
                                side * (0.25f * age * static_cast<float>(std::sin(i * 2.3 + t)));
                p_.Glow(at_(at), at_.Metres(0.25f + 0.45f * age),
                        {190, 190, 196, static_cast<unsigned char>(120 * (1 - age))});
            }
        }
        const Rigidbody* body = item.object->GetComponent<Rigidbody>();
        const Vec2 velocity = body ? Ground(body->velocity()) : Vec2{};
        const float sideways = std::fabs(velocity.x * side.x + velocity.y * side.y);
        if (sideways > 3) {
            const float strength = std::clamp((sideways - 3) / 5, 0.2f, 1.0f);
            for (float across : {-0.44f * width, 0.44f * width})
                for (int i = 0; i < 4; ++i) {
                    const float age =
                        static_cast<float>(std::fmod(t * 2.5 + i / 4.0 + across * 0.1, 1.0));
                    const Vec2 wheel = pose.at - pose.forward * (0.3f * length) + side * across;
                    p_.Glow(at_(wheel - velocity * (age * 0.3f)), at_.Metres(0.5f + 1.4f * age),
                            {225, 225, 228, static_cast<unsigned char>(150 * strength * (1 - age))});
                }
        }
        const CarSounds* blows = item.object->GetComponent<CarSounds>();
        if (!blows || blows->crashedAt() < 0) return;
        constexpr float kSparks = 0.5f;  // seconds sparks fly
        const float since = static_cast<float>(engine_.time - blows->crashedAt());
        if (since < 0 || since > kSparks) return;
        const Vec2 nose = pose.at + pose.forward * (length * 0.5f);
        const float fade = 1 - since / kSparks;
        if (since < 0.15f)
            p_.Glow(at_(nose), at_.Metres(3.0f),
                    {255, 220, 140, static_cast<unsigned char>(230 * (1 - since / 0.15f))});
        const int count = std::clamp(static_cast<int>(blows->crashBlow() * 2), 8, 24);
        for (int i = 0; i < count; ++i) {
            const double seed = blows->crashedAt() * 7.1 + i;
            const float angle = (Scatter(seed) - 0.5f) * 3.6f;  // a fan round the nose
            const float speed = 5 + 9 * Scatter(seed + 0.5);
            const Vec2 dir = pose.forward * std::cos(angle) + side * std::sin(angle);
            // Each spark flies out, slowing, and leaves a short streak behind it.
            const float flown = speed * since * (1 - 0.5f * since / kSparks);
            const Vec2 head = nose + dir * flown;
            const Color hot{255, static_cast<unsigned char>(170 + 80 * Scatter(seed + 0.25)), 60,
                            static_cast<unsigned char>(255 * fade)};
            p_.Line(at_(head - dir * std::min(flown, 1.2f)), at_(head),
                    std::max(2.0f, at_.Metres(0.16f)), hot);
            p_.Glow(at_(head), std::max(3.0f, at_.Metres(0.35f)), hot);
        }
    }

    // A shot just fired: the muzzle flashes for a moment and a tracer streaks to where it
    // went.
    void DrawShot(const Item& item) {
        const LastShot* shot = nullptr;
        if (const Shooter* shooter = item.object->GetComponent<Shooter>())
            shot = &shooter->lastShot();
        else if (const EnemyAI* enemy = item.object->GetComponent<EnemyAI>())
            shot = &enemy->lastShot();
        if (!shot || shot->at < 0) return;
        const float since = static_cast<float>(engine_.time - shot->at);
        constexpr float kFlash = 0.07f, kFlight = 0.09f, kTail = 0.05f;
        if (since < 0 || since > kFlight + kTail) return;
        const Pose pose = PoseOf(*item.object);
        const Vec2 side{pose.forward.y, -pose.forward.x};
        // Where the figure's pistol points: its right hand, ahead.
        const Vec2 muzzle = pose.at + pose.forward * 1.0f + side * 0.36f;
        if (!at_.Sees(muzzle, 40)) return;
        if (since < kFlash) {
            p_.Glow(at_(muzzle), at_.Metres(1.1f), {255, 210, 90, 230});
            p_.FillCircle(at_(muzzle), at_.Metres(0.18f), {255, 250, 220, 255});
        }
        const Vec2 to = Ground(shot->to);
        const Vec2 head = muzzle + (to - muzzle) * std::min(1.0f, since / kFlight);
        const Vec2 tail = muzzle + (to - muzzle) * std::clamp((since - kTail) / kFlight, 0.0f, 1.0f);
        p_.Line(at_(tail), at_(head), std::max(1.5f, at_.Metres(0.12f)), {255, 236, 160, 220});
        if (shot->hit && since >= kFlight)
            p_.Glow(at_(to), at_.Metres(0.9f), {255, 120, 60, 200});
    }

    // While the player's health is low the screen's edges glow red, beating faster the
    // lower it is.
    void DrawLowHealthEdge(const GameObject& player) {
        const Health* health = player.GetComponent<Health>();
        if (!health || health->IsDead() || health->maxHealth <= 0) return;
        const float share = health->currentHealth / health->maxHealth;
        if (share >= 0.3f) return;
        const float beat = 0.5f + 0.5f * static_cast<float>(std::sin(engine_.realTime * (4 + 8 * (0.3f - share))));
        const double alpha = 0.35 + 0.3 * beat;
        const Box& b = view_.box;
        const double edge = std::min(b.w, b.h) * 0.16;
        cairo_t* cr = p_.cairo();
        struct Side { double x0, y0, x1, y1, x, y, w, h; };
        const Side sides[] = {
            {b.x, 0, b.x + edge, 0, b.x, b.y, edge, b.h},
            {b.x + b.w, 0, b.x + b.w - edge, 0, b.x + b.w - edge, b.y, edge, b.h},
            {0, b.y, 0, b.y + edge, b.x, b.y, b.w, edge},
            {0, b.y + b.h, 0, b.y + b.h - edge, b.x, b.y + b.h - edge, b.w, edge}};
        for (const Side& e : sides) {
            cairo_pattern_t* fade = cairo_pattern_create_linear(e.x0, e.y0, e.x1, e.y1);
            cairo_pattern_add_color_stop_rgba(fade, 0, 0.85, 0.05, 0.05, alpha);
            cairo_pattern_add_color_stop_rgba(fade, 1, 0.85, 0.05, 0.05, 0);
            cairo_set_source(cr, fade);
            cairo_rectangle(cr, e.x, e.y, e.w, e.h);
            cairo_fill(cr);
            cairo_pattern_destroy(fade);
        }
    }

    // How a figure moves now: how fast it goes, whether it lies on the ground, whether it
    // holds a gun up, and where in its stride it is.
    struct Gait {
        float speed = 0;
        bool down = false;
        bool armed = false;
        float phase = 0;
    };

    Gait GaitOf(const Item& item) const {
        const GameObject& object = *item.object;
        Gait gait;
        if (const Pedestrian* walker = object.GetComponent<Pedestrian>()) {
            const auto* crowd = CrowdOf(object);
            const float walk = crowd ? crowd->walkSpeed : 1.4f, run = crowd ? crowd->runSpeed : 4.5f;
            switch (walker->state()) {
                case Pedestrian::State::Walking:
                case Pedestrian::State::Crossing:
                    gait.speed = walk;
                    break;
                case Pedestrian::State::Fleeing:
                    gait.speed = run;
                    break;
                case Pedestrian::State::Waiting:
                    break;
                case Pedestrian::State::Fallen:
                    gait.down = true;
                    break;
            }
            // Walkers side by side keep their own step.
            gait.phase = static_cast<float>(walker->serial) * 1.7f;
            return gait;
        }
        const Health* health = object.GetComponent<Health>();
        gait.down = health && health->IsDead();
        gait.armed = health && !gait.down;
        if (const Rigidbody* body = object.GetComponent<Rigidbody>()) gait.speed = body->speed();
        return gait;
    }

    const CrowdSpawner* CrowdOf(const GameObject& walker) const {
        for (const CrowdSpawner* crowd : s_.crowds)
            if (crowd->peopleParent.get() == walker.parent()) return crowd;
        return nullptr;
    }

    // Legs that stride with the figure's speed, arms that swing or hold the gun up, the
    // torso and the head on top; the dead (and a walker knocked over) lie where they fell.
    void DrawFigure(const Item& item, const Pose& pose) {
        const GameObject& object = *item.object;
        const Gait gait = GaitOf(item);
        const Vec2 m = at_(pose.at);
        if (view_.minimap) {
            // The map shows who matters; the player is the arrow.
            if (object.GetComponent<Pedestrian>() || &object == view_.player) return;
            const bool enemy = object.CompareTag("Enemy");
            const Health* health = object.GetComponent<Health>();
            if (health && health->IsDead()) return;
            p_.FillCircle(m, 4.5f, {20, 22, 26, 220});
            p_.FillCircle(m, 3.5f, enemy ? Color{235, 55, 45, 255} : Color{80, 170, 255, 255});
            return;
        }
        const Look* look = item.look;
        if (!look || look->art.empty()) return;
        const std::string_view set = ModelOf(*look, item.pick);
        const float unit = at_.Metres(1);  // pixels of one metre
        // A fallen fighter lies in a dark pool, so the dead never pass for the living.
        const bool fallen = gait.down && object.GetComponent<Health>();
        p_.Glow(m, unit * (fallen ? 2.0f : 0.9f), fallen ? Color{120, 12, 10, 230} : Color{0, 0, 0, 90});
        const float stride =
            gait.down ? 0
                      : std::clamp(gait.speed / 4, 0.0f, 1.0f) *
                            static_cast<float>(std::sin(engine_.realTime * (4 + gait.speed * 1.6) +
                                                        gait.phase));
        float turn = at_.Turn(pose.forward);
        cairo_t* cr = p_.cairo();
        cairo_save(cr);
        cairo_translate(cr, m.x, m.y);
        if (gait.down) {
            // Fallen on the back, across the way it faced.
            turn += std::numbers::pi_v<float> / 2;
            cairo_translate(cr, unit * 0.4f, 0);
        }
        cairo_rotate(cr, turn);
        Part(set, "_leg", -0.2f, stride * 0.35f, 0.26f, 0.62f, 0);
        Part(set, "_leg", 0.2f, -stride * 0.35f, 0.26f, 0.62f, 0);
        const bool armed = gait.armed;
        Part(set, "_arm", -0.48f, armed ? -0.25f : -stride * 0.3f, 0.22f, 0.6f, 0);
        Part(set, "_arm", 0.48f, armed ? -0.3f : stride * 0.3f, 0.22f, 0.6f, armed ? -0.5f : 0);
        if (armed) Part("gun_pistol", "", 0.36f, -0.75f, 0.2f, 0.5f, 0);
        Part(set, "_torso", 0, 0, 1.0f, 0.6f, 0);
        Part(set, "_head", 0, -0.05f, 0.62f, 0.62f, 0);
        cairo_restore(cr);
        // A hit flashes the figure red for a moment.
        if (const Health* health = object.GetComponent<Health>(); health && health->hurtAt() >= 0) {
            constexpr float kFlash = 0.25f;
            const float since = static_cast<float>(engine_.time - health->hurtAt());
            if (since >= 0 && since < kFlash)
                p_.Glow(m, unit * 1.1f,
                        {255, 70, 50, static_cast<unsigned char>(210 * (1 - since / kFlash))});
        }
    }

    // One part of a figure in the figure's own frame: `x` metres to its right and `y`
    // ahead (negative), `w` by `h` metres, turned by `turn`.
    void Part(std::string_view set, std::string_view part, float x, float y, float w, float h,
              float turn) {
        s_.partName.assign(set);
        s_.partName.append(part);
        const float unit = at_.Metres(1);
        p_.Art(s_.partName, (x - w / 2) * unit, (y - h / 2) * unit, w * unit, h * unit, kWhite, turn);
    }

    void DrawMarker(const Item& item, const Pose& pose) {
        const Look& look = *item.look;
        if (view_.minimap && (item.object->GetComponent<MinimapMarker>() ||
                              item.object->CompareTag("TpsEndPos"))) {
            // Where the level sends the player: a green mark that breathes.
            const float beat = 0.5f + 0.5f * static_cast<float>(std::sin(engine_.realTime * 4.0));
            p_.Glow(at_(pose.at), 9 + 3 * beat, {60, 220, 90, 150});
            p_.FillCircle(at_(pose.at), 5.5f, {255, 255, 255, 255});
            p_.FillCircle(at_(pose.at), 4, {40, 200, 80, 255});
            return;
        }
        float length = look.size > 0 ? look.size : 4, width = length;
        // A volume switched off (the jail gate once met) keeps its shape on screen.
        const Collider* shape =
            item.collider ? item.collider : item.object->GetComponent<Collider>();
        if (shape && look.size <= 0) {
            length = std::max(1.0f, std::abs(shape->size.z));
            width = std::max(1.0f, std::abs(shape->size.x));
        }
        // Rings and markers breathe so the eye finds them.
        const float pulse =
            look.pulse ? 1 + 0.08f * static_cast<float>(std::sin(engine_.realTime * 5.0)) : 1;
        ArtOnGround(look, 0, pose.at, pose.forward, length * pulse, width * pulse);
    }

    const Engine& engine_;
    Painter& p_;
    const WorldView& view_;
    Projection at_;
    Scratch& s_;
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

// How far the picture is jolted `since` seconds after a blow of `metres`: a quick
// shudder that dies away within `lasts` seconds.
Vec2 Shake(double since, float metres, float lasts) {
    if (since < 0 || since >= lasts) return {};
    const float left = 1 - static_cast<float>(since) / lasts;
    const float size = metres * left * left;
    return {size * static_cast<float>(std::sin(since * 71)),
            size * static_cast<float>(std::cos(since * 59))};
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

static std::optional<WorldView> Framing(const Engine& engine, int width, int height) {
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
        view.pixelsPerMetre = height / 8.5f;
        // The side of the display that faces the camera is at the bottom of the picture.
        const Vec2 look = view.centre - Ground(object.position());
        const float length = Length(look);
        if (length > 1e-3f) view.up = look * (1 / length);
        return view;
    }
    const ChaseCamera* chase = object.GetComponent<ChaseCamera>();
    if (const CarController* car = chase && chase->enabled() ? chase->target.get() : nullptr) {
        // The chase camera frames the road ahead of the car's motion, wider the faster it
        // goes: at a crawl the car fills a fair share of the screen.
        const GameObject& driven = *car->gameObject();
        // It is seen from above the car, so no building leans over it.
        view.eye = Ground(driven.position());
        view.centre = *view.eye + chase->lookAhead();
        view.pixelsPerMetre = height / chase->span();
        // A crash shakes the picture, the harder the blow the more.
        if (const CarSounds* blows = driven.GetComponent<CarSounds>())
            view.centre = view.centre + Shake(engine.time - blows->crashedAt(),
                                              std::min(1.2f, blows->crashBlow() / 8), 0.45f);
        return view;
    }
    // On foot the camera comes close, so the character is a figure, not a dot, and looks a
    // little ahead: the character stands below the crosshair, which marks where the shots
    // go. A cutscene's camera keeps the same framing and turns the picture with its yaw.
    const Vec3 view3 = object.rotation().Rotate({0, 0, 1});
    const Vec2 ahead = Ground(view3);
    const float length = Length(ahead);
    view.centre = LookedAt(object) + (length > 1e-3f ? ahead * (3.0f / length) : Vec2{});
    view.pixelsPerMetre = height / 20.0f;
    view.opensOver = true;
    view.focus = view.centre;
    const CameraController* rig = object.GetComponent<CameraController>();
    if (!rig && object.parent()) rig = object.parent()->GetComponent<CameraController>();
    if (!rig) {
        if (length > 1e-3f) view.up = ahead * (1 / length);
    } else if (const GameObject* player = rig->target.get()) {
        // On foot the picture is a little wider than a cutscene's, so a gunman who can
        // shoot across it shows; one beyond its edge gets an arrow.
        view.pixelsPerMetre = height / 24.0f;
        // On foot a building opens only with the player inside it.
        view.focus = Ground(player->position());
        // A hit on the player jolts the picture.
        if (const Health* health = player->GetComponent<Health>())
            view.centre = view.centre + Shake(engine.time - health->hurtAt(), 0.35f, 0.3f);
    }
    return view;
}

std::optional<WorldView> CameraView(const Engine& engine, int width, int height) {
    std::optional<WorldView> view = Framing(engine, width, height);
    if (view) Settle(*view);
    return view;
}

Vec2 OnPicture(const WorldView& view, Vec3 world) {
    return Projection(view)(Ground(world));
}

WorldView MinimapView(const Engine& engine, const GameObject& shownCamera, Box box) {
    // The map keeps the player in its middle: the route starts where the player is, on
    // foot or at the wheel, as the camera shown would follow them.
    Vec2 centre = Ground(shownCamera.position());
    const GameObject* player = nullptr;
    engine.ForEachObject([&](GameObject* object) {
        if (const RouteDrawer* route = object->GetComponent<RouteDrawer>();
            route && route->isActiveAndEnabled())
            if (const GameObject* start = route->start.get()) {
                centre = Ground(start->position());
                player = start;
            }
    });
    WorldView view;
    view.centre = centre;
    view.pixelsPerMetre = box.h / 160.0f;
    view.box = box;
    view.minimap = true;
    view.player = player;
    Settle(view);
    return view;
}

void DrawWorld(const Engine& engine, Painter& painter, const WorldView& view) {
    WorldPicture(engine, painter, view).Draw();
}

}  // namespace mobtown
