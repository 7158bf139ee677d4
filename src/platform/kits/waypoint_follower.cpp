#include "platform/kits/waypoint_follower.h"

#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "platform/kits/ground_plane.h"

namespace mobtown {

MOBTOWN_TYPE(WaypointFollower)

void WaypointFollower::Describe(Describer<WaypointFollower>& d) {
    MOBTOWN_FIELD(d, waypoints);
    MOBTOWN_FIELD(d, speed);
}

void WaypointFollower::Update() {
    float step = speed * Time::deltaTime();
    if (next_ >= waypoints.Count() || !(step > 0)) return;
    GameObject* self = gameObject();
    Vec3 here = self->position();
    Vec3 legStart = here;  // where the stretch walked last in this frame began
    // A fast walker passes several waypoints in one frame and keeps its pace around corners.
    while (next_ < waypoints.Count()) {
        GameObject* waypoint = waypoints.items[next_].get();
        if (!waypoint) {  // an empty entry, or a waypoint destroyed since the scene loaded
            ++next_;
            continue;
        }
        Vec3 target = waypoint->position();
        Vec3 toTarget = target - here;
        float distance = toTarget.Length();
        if (ground::Distance(here, target) > 1e-5f) legStart = here;
        if (distance > step) {
            here = here + toTarget * (step / distance);
            break;
        }
        here = target;
        step -= distance;
        ++next_;
    }
    // The walker looks where it goes.
    if (ground::Distance(legStart, here) > 1e-5f)
        self->SetPositionAndRotation(here, ground::Facing(legStart, here));
    else
        self->SetPosition(here);
}

}  // namespace mobtown
