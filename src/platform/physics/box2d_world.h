#pragma once
// What the city's world and the fortune wheel share of Box2D: a world without gravity,
// stepped at a fixed 1/60 s whatever the length of a frame, whose contact events and
// pair filter go to the engine world that owns it. Each fixture stands for one collider:
// its user data is the handle of that collider's row in the engine world's table.
#include <box2d/box2d.h>

#include <cstdint>
#include <functional>

#include "platform/physics/physics_table.h"

namespace mobtown {

static_assert(sizeof(std::uintptr_t) >= 8, "a fixture's user data holds a whole handle");

class Box2DWorld : private b2ContactListener, private b2ContactFilter {
  public:
    static constexpr float kStep = 1.0f / 60;

    Box2DWorld();
    Box2DWorld(const Box2DWorld&) = delete;
    Box2DWorld& operator=(const Box2DWorld&) = delete;

    b2World& world() { return world_; }

    // How many fixed steps a frame of `dt` seconds owes; the rest carries over. A frame far
    // longer than any the game runs pays at most two seconds' worth.
    int StepsFor(float dt);
    // One fixed step. Proxies moved since the last one meet their new neighbours in this
    // same step, so a body set down inside a trigger touches it at once.
    void Step();

    // Called during a step when two fixtures start (true) or stop (false) touching, and
    // when a fixture that touches another is destroyed.
    std::function<void(b2Fixture&, b2Fixture&, bool)> onContact;
    // Whether two fixtures may meet at all (asked once, when their boxes first overlap).
    std::function<bool(const b2Fixture&, const b2Fixture&)> canMeet;

    // The fixture's user data that names row `id`, and the row a fixture names.
    template <class Row>
    static b2FixtureUserData UserData(Handle<Row> id) {
        b2FixtureUserData data;
        data.pointer = std::uintptr_t{id.generation} << 32 | id.slot;
        return data;
    }
    template <class Row>
    static Handle<Row> RowOf(const b2Fixture& fixture) {
        // Box2D hands out a fixture's user data only through a mutable fixture.
        const std::uintptr_t data = const_cast<b2Fixture&>(fixture).GetUserData().pointer;
        return {static_cast<std::uint32_t>(data), static_cast<std::uint32_t>(data >> 32)};
    }

  private:
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;

    b2World world_;
    double owed_ = 0;
};

// Half a box edge that Box2D can hold: a flat or empty box is a thin one.
inline float BoxHalf(float edge) {
    const float half = (edge < 0 ? -edge : edge) / 2;
    return half < b2_linearSlop ? b2_linearSlop : half;
}

}  // namespace mobtown
