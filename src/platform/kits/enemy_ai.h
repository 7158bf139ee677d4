#pragma once
// The enemies of the on-foot fight. An enemy stands idle until its target (the player's
// character) comes within sight: within `sightRange` with a clear line to it (buildings
// and walls hide, see raycast.h). Then it closes in and, while it sees the target, shoots
// at it at a set rate and accuracy, until the target or the enemy itself is dead. Once it
// loses sight of the target it goes to the place it last saw it and, finding no one
// there, stands idle again. A shot fired, or an ally falling, within `earshot` brings it
// to where the target is. It walks round buildings and walls by the city's walking grid
// (nav_grid.h). Hurt, it steps behind the nearest wall or container that hides it from
// the target, and leans out from there to shoot now and then. The enemy dies through the
// Health on its object; the scene wires that death to the level's kill counter.
// An enemy that has just noticed the player takes `reactionTime` to raise its gun, and it
// holds its fire while two others are already firing at the player: a player who walks
// into a group is shot at by two at a time, not by all of them at once.
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/kits/weapon.h"
#include "platform/ui/event.h"

namespace mobtown {

class Health;

class EnemyAI : public Script {
    MOBTOWN_COMPONENT(EnemyAI, Script)
  public:
    enum class State { Idle, Closing, Shooting, Searching, Cover, Dead };

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    State state() const { return state_; }
    bool IsAlive() const;

    ObjRef target;           // the one it fights; its Health takes the hits
    float sightRange = 22;   // metres on the ground at which it notices the target
    float attackRange = 14;  // metres from which it shoots
    float stopDistance = 7;  // it closes in no nearer than this
    float moveSpeed = 3;     // metres per second
    float fireRate = 0.8f;   // shots per second
    float accuracy = 0.45f;  // the share of shots that hit, 0 to 1
    float damage = 6;        // health one hit takes
    float reactionTime = 1.5f;  // seconds from first noticing the target to the first shot
    AudioClip shotSound;     // each shot, played on the enemy's own AudioSource
    float earshot = 60;      // metres within which it hears a shot or an ally fall
    float coverRange = 12;   // metres it goes at most to take cover
    Event onSpotted;         // once, when it first notices the target

    // Noise of the fight at `where`: out of sight of its target, it goes to `target`'s place.
    void Hear(Vec3 where);
    // The metres it has walked since it came on.
    float walked() const { return walked_; }
    const LastShot& lastShot() const { return lastShot_; }

  private:
    bool Sees(Vec3 here, Vec3 there, float distance) const;
    // Its gun is loaded and fewer than two others are firing at its target now.
    bool MayFire() const;
    void Search(GameObject& self);
    // Walks towards a place `distance` away along `toward`, no nearer than `keepOff`.
    void CloseIn(GameObject& self, Vec3 toward, float distance, float keepOff);
    // Walks towards `to` by the walking grid; false when no way leads there.
    bool WalkTo(GameObject& self, Vec3 to, float keepOff);
    void Shoot(Health& victim, GameObject& self);
    void Die(GameObject& self);
    // Hurt: a place near by that the target cannot see, behind something solid.
    bool FindCover(GameObject& self, Vec3 foe);
    void InCover(GameObject& self, Vec3 foe, Health* victim);

    State state_ = State::Idle;
    bool spotted_ = false;  // it has noticed its target once
    bool hunting_ = false;  // after the target, seen now or last seen at lastSeen_
    Vec3 lastSeen_;
    float cooldown_ = 0;  // seconds until the next shot may leave
    float health_ = -1;   // its health last frame, to tell a hit
    float walked_ = 0;
    LastShot lastShot_;
    // The way it walks now: the points left, where it leads and when it was laid.
    std::vector<Vec3> path_;
    Vec3 pathGoal_;
    double pathLaid_ = -1e9;
    // Cover: where it hides, where it leans out to shoot, and for how long yet it does
    // either.
    bool covering_ = false;
    Vec3 cover_, leanOut_;
    bool leaning_ = false;
    float coverFor_ = 0;
};

// The enemies of one run that are on the field now (enabled, on active objects), in the
// order they came on.
class EnemyRoster : public System {
  public:
    explicit EnemyRoster(Engine&) {}
    void Add(EnemyAI& enemy);
    void Remove(EnemyAI& enemy);
    // How many living enemies other than `but`, after the same target, have fired within
    // the last `within` seconds up to `now`.
    int Firing(const EnemyAI& but, double now, double within) const;
    // A shot or a fall at `where`: every enemy within its earshot hears it.
    void Noise(Vec3 where);
    // How many noises the fight has made so far, and where the last one was (the crowd
    // runs from them).
    int noises() const { return noises_; }
    Vec3 lastNoise() const { return lastNoise_; }
    const std::vector<EnemyAI*>& All() const { return enemies_; }

  private:
    std::vector<EnemyAI*> enemies_;  // each removes itself when it leaves the field
    int noises_ = 0;
    Vec3 lastNoise_;
};

}  // namespace mobtown
