#include "platform/physics/raycast.h"

#include <cmath>

#include "platform/physics/physics.h"

namespace mobtown {
namespace {

// Ends nearer than this are one place: nothing stands between them.
constexpr float kSamePlace = 1e-3f;

// Stops the cast at the first solid fixture that rises above the line.
class SightBlocker : public b2RayCastCallback {
  public:
    explicit SightBlocker(float lineHeight) : lineHeight_(lineHeight) {}

    float ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2&, float) override {
        if (fixture->IsSensor()) return -1;
        const Collider* collider = Box2DWorld::Owner<Collider>(*fixture);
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

    float lineHeight_;
};

}  // namespace

bool ClearLine(PhysicsWorld& world, Vec3 from, Vec3 to) {
    if (std::hypot(to.x - from.x, to.z - from.z) < kSamePlace) return true;
    SightBlocker blocker((from.y + to.y) / 2 + kEyeHeight);
    world.box2d().RayCast(&blocker, {from.x, from.z}, {to.x, to.z});
    return !blocker.blocked;
}

}  // namespace mobtown
