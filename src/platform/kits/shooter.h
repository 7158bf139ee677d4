#pragma once
// The character's gun hand. Holding the fire button (Input's, or HoldTrigger from code)
// with a gun in hand fires at the gun's rate; the game aims for the player, as it does for a
// thumb on a phone: each shot goes to the nearest living enemy in front of the character
// within the gun's range and in clear sight (none behind a wall, see raycast.h), turns the
// character towards it, hits it for the gun's damage and flashes the hit marker. Without a
// gun, or with no enemy in front in sight, nothing is hit.
#include "platform/audio/audio.h"
#include "platform/core/object.h"
#include "platform/kits/weapon.h"

namespace mobtown {

class EnemyAI;
class HitMarker;

class Shooter : public Script {
    MOBTOWN_COMPONENT(Shooter, Script)
  public:
    void Update() override;
    void OnDisable() override;

    // The gun picked up last is the one in hand.
    void Equip(const GunStats& gun);
    bool HasGun() const { return !gun_.name.empty(); }
    const GunStats& gun() const { return gun_; }
    // The trigger pulled from code, as the fire button would.
    void HoldTrigger(bool held) { triggerHeld_ = held; }
    // The enemy the next shot would go to, or null.
    EnemyAI* AimedEnemy() const;
    int shots() const { return shots_; }
    int hits() const { return hits_; }
    const LastShot& lastShot() const { return lastShot_; }

    Ref<HitMarker> hitMarker;
    Ref<AudioSource> gunSound;  // plays the gun's shot at each shot
    Ref<AudioSource> hitSound;  // plays at each hit
    float aimAngle = 60;  // degrees either side of straight ahead that the aim reaches

  private:
    void Fire();

    GunStats gun_;
    bool triggerHeld_ = false;
    float cooldown_ = 0;
    int shots_ = 0;
    int hits_ = 0;
    LastShot lastShot_;
};

}  // namespace mobtown
