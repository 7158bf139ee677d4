#include "platform/physics/raycast.h"

#include <cmath>

#include "platform/physics/box2d_world.h"
#include "platform/physics/physics.h"

namespace mobtown {
namespace {

// Ends nearer than this are one place: nothing stands between them.
constexpr float kSamePlace = 1e-3f;

// Stops the cast at the first solid fixture that rises above the line. The shapes round
// either end are the looker's and the target's own: they pass.
class SightBlocker : public b2RayCastCallback {
  public:
    SightBlocker(const PhysicsWorld& world, float lineHeight, b2Vec2 start, b2Vec2 end)
        : world_(world), lineHeight_(lineHeight), start_(start), end_(end) {}

    float ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2&, float) override {
        if (fixture->IsSensor() || fixture->TestPoint(start_) || fixture->TestPoint(end_))
            return -1;
        const Collider* collider = world_.ColliderOf(Box2DWorld::RowOf<ColliderRow>(*fixture));
        if (!collider || Top(*collider) <= lineHeight_) return -1;
        blocked = true;
        return 0;
    }

    bool blocked = false;

  private:
    static float Top(const Collider& collider) {
        return collider.gameObject()->position().y + collider.center.y +
               std::fabs(collider.size.y) / 2;
    }

    const PhysicsWorld& world_;
    float lineHeight_;
    b2Vec2 start_, end_;
};

}  // namespace

bool ClearLine(PhysicsWorld& world, Vec3 from, Vec3 to) {
    if (std::hypot(to.x - from.x, to.z - from.z) < kSamePlace) return true;
    const b2Vec2 start{from.x, from.z}, end{to.x, to.z};
    SightBlocker blocker(world, (from.y + to.y) / 2 + kEyeHeight, start, end);
    world.simulation().world().RayCast(&blocker, start, end);
    return !blocker.blocked;
}

}  // namespace mobtown
