#pragma once
// The health of a character or an enemy. Running out of health is death: `onDeath` fires
// exactly once, in the hit that empties it, and the owner stays dead from then on (a
// refill of `currentHealth` afterwards does not bring it back or fire a second death).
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
    bool IsDead() const { return dead_; }
    // The run's time (seconds) of the last hit that took health; below 0 before any.
    double hurtAt() const { return hurtAt_; }
    // All the health is lost at once.
    void Kill();

  private:
    bool dead_ = false;
    double hurtAt_ = -1;
};

}  // namespace mobtown
