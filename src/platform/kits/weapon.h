#pragma once
// A gun lying on the ground (the level's `PickUpGuns`). The character picks it up by
// walking over it: its trigger meets the character, whose Shooter takes the gun, and the
// pick-up leaves the ground. Guns differ in damage, rate of fire and range.
#include <string>

#include "platform/audio/audio.h"
#include "platform/core/object.h"
#include "platform/ui/event.h"

namespace mobtown {

// A shot due within this many seconds leaves now, so a rate of fire keeps its count of
// shots over whole frames despite rounding.
constexpr float kShotSlack = 1e-4f;

// The last shot someone fired: when (the run's time, below 0 before any), where it went
// and whether it hit; the picture draws the flash and the tracer from it.
struct LastShot {
    double at = -1;
    Vec3 to;
    bool hit = false;
};

// What a gun does, carried by the Shooter that picked it up.
struct GunStats {
    std::string name;  // the pick-up's object name ("Pistol", "Rifle")
    float damage = 0;
    float fireRate = 0;  // shots per second
    float range = 0;     // metres
    AudioClip shot;      // what one shot sounds like
};

class Weapon : public Script {
    MOBTOWN_COMPONENT(Weapon, Script)
  public:
    void OnTriggerEnter(Collider& other) override;
    GunStats Stats() const;

    float damage = 25;   // health one hit takes
    float fireRate = 2;  // shots per second
    float range = 20;    // metres to the farthest enemy it can hit
    AudioClip shotSound;
    Event onPickedUp;
};

}  // namespace mobtown
