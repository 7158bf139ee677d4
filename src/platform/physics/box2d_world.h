#pragma once
// What the city's world and the fortune wheel share of Box2D: a world without gravity,
// stepped at a fixed 1/60 s whatever the length of a frame, whose contact events and
// pair filter go to the engine world that owns it. Each fixture stands for one collider
// component (its user data).
#include <box2d/box2d.h>

#include <functional>

namespace mobtown {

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

    template <class T>
    static T* Owner(const b2Fixture& fixture) {
        // Box2D hands out a fixture's user data only through a mutable fixture.
        return reinterpret_cast<T*>(const_cast<b2Fixture&>(fixture).GetUserData().pointer);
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
