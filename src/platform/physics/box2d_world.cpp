#include "platform/physics/box2d_world.h"

namespace mobtown {
namespace {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
constexpr int kMostStepsAFrame = 120;
// A frame whose time falls short of a step by less than this still takes the step.
constexpr double kStepSlack = 1e-6;

}  // namespace

Box2DWorld::Box2DWorld() : world_(b2Vec2(0, 0)) {
    // Bodies never sleep: a sleeping body would miss a trigger moved onto it.
    world_.SetAllowSleeping(false);
    world_.SetContactListener(this);
    world_.SetContactFilter(this);
}

int Box2DWorld::StepsFor(float dt) {
    if (dt > 0) owed_ += dt;
    int steps = 0;
    while (owed_ >= kStep - kStepSlack && steps < kMostStepsAFrame) {
        owed_ -= kStep;
        ++steps;
    }
    if (steps == kMostStepsAFrame || owed_ < 0) owed_ = 0;
    return steps;
}

void Box2DWorld::Step() {
    // The world finds pairs for moved proxies only at the end of a step; doing it now
    // lets this step's contact update see them.
    const_cast<b2ContactManager&>(world_.GetContactManager()).FindNewContacts();
    world_.Step(kStep, kVelocityIterations, kPositionIterations);
}

void Box2DWorld::BeginContact(b2Contact* contact) {
    if (onContact) onContact(*contact->GetFixtureA(), *contact->GetFixtureB(), true);
}

void Box2DWorld::EndContact(b2Contact* contact) {
    if (onContact) onContact(*contact->GetFixtureA(), *contact->GetFixtureB(), false);
}

bool Box2DWorld::ShouldCollide(b2Fixture* a, b2Fixture* b) {
    return !canMeet || canMeet(*a, *b);
}

}  // namespace mobtown
