#pragma once
// People on the pavements. Every road has a pavement along each side, a little off the
// kerb, from one junction's corner to the next; at a corner a walker goes round it onto
// the next pavement, or waits at the crosswalk over the road and crosses on its turn (at
// a junction with lights while the cars on that road have red, elsewhere when no car is
// near), or turns back. Pavements that run into something solid are left out, so no one
// walks into a building or onto the roadway but on a crosswalk. A walker steps aside from
// the character, runs from gunfire (see EnemyRoster::Noise) and from a car driven onto the
// pavement, and one touched by a car falls and gets up again. The spawner keeps up to its
// number of walkers round the player, joining out of sight and leaving far away, as the
// traffic does; each walker stands under `peopleParent`.
#include <vector>

#include "platform/core/list.h"
#include "platform/core/object.h"
#include "platform/kits/road_network.h"

namespace mobtown {

class RoadNetwork;
class CrowdSpawner;
class NavGrid;
class TrafficSpawner;

// One walker and where it is on its way.
class Pedestrian : public Component {
    MOBTOWN_COMPONENT(Pedestrian, Component)
  public:
    enum class State { Walking, Waiting, Crossing, Fleeing, Fallen };
    static constexpr float kRadius = 0.35f;

    State state() const { return state_; }
    bool OnCrosswalk() const;
    int serial = 0;  // the order the walker joined in: which of the crowd's looks it wears

  protected:
    void OnDestroyed() override;

  private:
    friend class CrowdSpawner;
    Ref<CrowdSpawner> crowd_;  // the crowd it walks in, which it leaves when it goes
    State state_ = State::Walking;
    int leg = -1;        // the leg of the walkers' network it is on
    bool forward = true;  // from the leg's first end to its second
    float along = 0;     // metres from where it started on the leg
    float aside = 0;     // metres stepped aside, to its right
    float scared = 0;    // seconds it runs on
    float down = 0;      // seconds it lies on the ground yet
    Vec3 from;           // what it runs from
    // Where its object stands and the way it last turned to face, kept here so that a
    // frame of the crowd neither asks every walker's object where it is nor turns it again
    // while it walks straight on.
    Vec3 at;
    Vec3 facing{0, 0, 1};
};

class CrowdSpawner : public Script {
    MOBTOWN_COMPONENT(CrowdSpawner, Script)
  public:
    void Update() override;
    // Walkers out now: 0 while their parent is off.
    int count() const;
    // The walkers on a crosswalk now, for the traffic to stop for.
    const std::vector<Vec3>& crossing() const { return crossing_; }

    ObjRef peopleParent;
    int maxPeople = 120;
    ObjRef character;            // the player on foot
    List<ObjRef> playerCars;     // the player's cars
    Ref<TrafficSpawner> traffic;  // the cars the walkers wait for at crosswalks
    float spawnRadius = 90;      // metres from the player within which walkers join
    float hiddenRadius = 45;     // ... but no nearer than this, out of sight
    float despawnRadius = 130;   // walkers farther than this leave
    float walkSpeed = 1.4f;      // m/s
    float runSpeed = 4.5f;       // m/s
    float earshot = 50;          // metres within which gunfire scares them

    // The walkers' network: legs are pavements, corners and crosswalks between two ends.
    struct Leg {
        Vec3 a, b;
        float length = 0;
        int road = -1, junction = -1;  // a crosswalk's road and the junction it is at
        bool crosswalk = false;
        Vec3 out;                   // a pavement's side away from the road
        int endA = -1, endB = -1;   // the corners at its ends
        std::vector<int> atA, atB;  // the legs that go on from each end
    };
    const std::vector<Leg>& legs() const { return legs_; }

  private:
    friend class Pedestrian;
    void Left(Pedestrian& person);
    void Read(const RoadNetwork& network, NavGrid& grid);
    void Spawn(Vec3 focus);
    void Walk(Pedestrian& person, float dt);
    bool MayCross(const Leg& crosswalk);
    // Where the traffic's cars are this frame, read when a walker first asks.
    const std::vector<Vec3>& Cars();
    // Picks the way on from the end of the walker's leg.
    void Next(Pedestrian& person);
    void Scare(bool driving, Vec3 carAt, Vec3 carVelocity);
    Vec3 Where(const Pedestrian& person) const;
    // Puts the walker's object at `at`, turned the way it goes if that way changed.
    void Place(Pedestrian& person, Vec3 at);

    const RoadNetwork* network_ = nullptr;
    RoadSurfaces surfaces_;  // the network's roads as they lay when it was read
    int roads_ = -1;
    std::vector<Leg> legs_;
    std::vector<int> pavements_;  // the legs walkers join on
    // The walkers out, in the order they joined. Each takes itself off when it is
    // destroyed, so the crowd's frame need not ask every walker's handle whether it is.
    std::vector<Pedestrian*> people_;
    std::vector<Pedestrian*> gone_;  // walkers leaving this frame
    // Their parent this frame: where it stands and the turn from the world into its frame.
    struct Parent {
        const GameObject* object = nullptr;
        GameObject::Pose pose;
        Quat fromWorld;
        bool turned = false;
    } parent_;
    std::vector<Vec3> crossing_;
    std::vector<Vec3> cars_;  // the traffic's cars this frame, once read
    bool carsRead_ = false;
    int lastNoise_ = 0;       // the roster's noises heard so far
    int made_ = 0;
};

}  // namespace mobtown
