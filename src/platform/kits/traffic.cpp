#include "platform/kits/traffic.h"

#include <string>

#include "platform/core/describe.h"
#include "platform/core/engine.h"

namespace mobtown {

MOBTOWN_TYPE(TrafficNetworkManager)

void TrafficNetworkManager::Describe(Describer<TrafficNetworkManager>& d) {
    MOBTOWN_FIELD(d, spawnPoints);
}

MOBTOWN_TYPE(TrafficSpawner)

void TrafficSpawner::Describe(Describer<TrafficSpawner>& d) {
    MOBTOWN_FIELD(d, manager);
    MOBTOWN_FIELD(d, carsParent);
}

void TrafficSpawner::OnEnable() {
    SpawnOnce();
}

// The manager may be handed over while the spawner is already on the road.
void TrafficSpawner::Update() {
    SpawnOnce();
}

void TrafficSpawner::SpawnOnce() {
    TrafficNetworkManager* network = manager.get();
    if (spawned_ || !network) return;
    spawned_ = true;
    Engine& engine = gameObject()->engine();
    if (!carsParent) carsParent = engine.CreateObject(gameObject()->name() + " Cars");
    int number = 0;
    for (const ObjRef& point : network->spawnPoints) {
        GameObject* at = point.get();
        if (!at) continue;
        GameObject* car = engine.CreateObject("Car " + std::to_string(++number), carsParent.get());
        car->SetPositionAndRotation(at->position(), at->rotation());
    }
}

}  // namespace mobtown
