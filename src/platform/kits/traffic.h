#pragma once
// The traffic kit: road networks and the spawner that puts traffic cars on one of them.
#include "platform/core/list.h"
#include "platform/core/object.h"

namespace mobtown {

// A road network: the points where traffic cars join it.
class TrafficNetworkManager : public Behaviour {
    MOBTOWN_COMPONENT(TrafficNetworkManager, Behaviour)
  public:
    List<ObjRef> spawnPoints;
};

// Puts the traffic on the road: the first time its object is active while it has a
// network `manager`, it places one car at the pose of each of the network's spawn points,
// under `carsParent` (the configured object, else one it makes at the scene's root).
// Switching that parent off takes every traffic car off the road.
class TrafficSpawner : public Script {
    MOBTOWN_COMPONENT(TrafficSpawner, Script)
  public:
    void OnEnable() override;
    void Update() override;

    Ref<TrafficNetworkManager> manager;
    ObjRef carsParent;

  private:
    void SpawnOnce();
    bool spawned_ = false;
};

}  // namespace mobtown
