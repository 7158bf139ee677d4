/*
 * Hands the gun's stats to an enabled Shooter that enters the trigger, then takes the pick-up out
 * of play.
 */
#include "platform/kits/weapon.h"

#include "platform/core/describe.h"
#include "platform/kits/shooter.h"
#include "platform/physics/physics.h"

namespace mobtown {

MOBTOWN_TYPE(Weapon)

void Weapon::Describe(Describer<Weapon>& d) {
    MOBTOWN_FIELD(d, damage);
    MOBTOWN_FIELD(d, fireRate);
    MOBTOWN_FIELD(d, range);
    MOBTOWN_FIELD(d, shotSound);
    MOBTOWN_FIELD(d, onPickedUp);
}

GunStats Weapon::Stats() const {
    return {gameObject()->name(), damage, fireRate, range, shotSound};
}

void Weapon::OnTriggerEnter(Collider& other) {
    GameObject* picker = other.gameObject();
    Shooter* shooter = picker->GetComponent<Shooter>();
    // The collider may sit on another object than the Shooter, so its body's object is tried next.
    if (!shooter)
        if (Rigidbody* body = other.attachedRigidbody())
            shooter = body->gameObject()->GetComponent<Shooter>();
    if (!shooter || !shooter->isActiveAndEnabled()) return;
    shooter->Equip(Stats());
    // Listeners of onPickedUp run last, after the gun is equipped and the pick-up switched off.
    gameObject()->SetActive(false);
    onPickedUp.Invoke();
}

}  // namespace mobtown
