/*
 * Keeps the minimap's route in step with its two ends. RouteDrawer's Update compares the ends and
 * the active road network with what the last search used, and calls Recompute only when something
 * differs; the camera, display and marker types add no behaviour of their own here.
 */
#include "platform/kits/minimap.h"

#include <cmath>

#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "platform/kits/road_network.h"

namespace mobtown {

MOBTOWN_TYPE(MinimapCamera)

void MinimapCamera::Describe(Describer<MinimapCamera>&) {}

MOBTOWN_TYPE(MinimapDisplay)

void MinimapDisplay::Describe(Describer<MinimapDisplay>& d) {
    MOBTOWN_FIELD(d, shownCamera);
}

MOBTOWN_TYPE(RouteDrawer)

void RouteDrawer::Describe(Describer<RouteDrawer>& d) {
    MOBTOWN_FIELD(d, start);
    MOBTOWN_FIELD(d, destination);
    MOBTOWN_FIELD(d, recomputeDistance);
    d.ReadOnlyMember("path", &RouteDrawer::path_);
    d.ReadOnly("length", [](const RouteDrawer& r) { return r.length_; });
}

void RouteDrawer::OnEnable() {
    found_ = false;
}

void RouteDrawer::Update() {
    const GameObject* from = start.get();
    const GameObject* to = destination.get();
    if (!from || !to) {
        // Losing an end clears the old route once; `found_` is then false, so later frames do
        // nothing.
        if (found_) Recompute();
        return;
    }
    const auto movedFar = [this](Vec3 then, Vec3 now) {
        return std::hypot(now.x - then.x, now.z - then.z) > recomputeDistance;
    };
    // Movement is measured from where the last search ran, not from the last frame, so slow steps
    // add up: 6 m and then 5 m the same way pass a limit of 10.
    if (!found_ || from != foundStart_.get() || to != foundDestination_.get() ||
        RoadNetwork::Active(gameObject()->engine()) != network_ ||
        movedFar(startAt_, from->position()) || movedFar(destinationAt_, to->position()))
        Recompute();
}

void RouteDrawer::Recompute() {
    // Cleared before the ends are checked, so a missing end leaves an empty path of length 0.
    path_.items.clear();
    length_ = 0;
    found_ = false;
    const GameObject* from = start.get();
    const GameObject* to = destination.get();
    if (!from || !to) return;
    startAt_ = from->position();
    destinationAt_ = to->position();
    const RoadNetwork* network = RoadNetwork::Active(gameObject()->engine());
    if (!network || !network->ShortestPath(startAt_, destinationAt_, path_.items, length_)) {
        path_.items = {{startAt_.x, 0, startAt_.z}, {destinationAt_.x, 0, destinationAt_.z}};
        length_ = std::hypot(destinationAt_.x - startAt_.x, destinationAt_.z - startAt_.z);
    }
    foundStart_ = start;
    foundDestination_ = destination;
    network_ = network;
    found_ = true;
}

MOBTOWN_TYPE(MinimapMarker)

void MinimapMarker::Describe(Describer<MinimapMarker>&) {}

}  // namespace mobtown
