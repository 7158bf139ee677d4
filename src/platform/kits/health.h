#pragma once
// The health of a character or an enemy. Reaching 0 is death: onDeath fires once, when
// the health runs out; refilling the health brings the owner back.
#include "platform/core/object.h"
#include "platform/ui/event.h"

namespace mobtown {

class Health : public Component {
    MOBTOWN_COMPONENT(Health, Component)
  public:
    float maxHealth = 100;
    float currentHealth = 100;
    Event onDeath;

    // Takes `amount` (more than 0) off the health of a living owner, down to 0 at most.
    void TakeDamage(float amount);
    bool IsDead() const { return currentHealth <= 0; }
    // All the health is lost at once.
    void Kill();
};

}  // namespace mobtown
