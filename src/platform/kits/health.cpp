#include "platform/kits/health.h"

#include "platform/core/describe.h"
#include "platform/core/engine.h"

namespace mobtown {

MOBTOWN_TYPE(Health)

void Health::Describe(Describer<Health>& d) {
    MOBTOWN_FIELD(d, maxHealth);
    MOBTOWN_FIELD(d, currentHealth);
    MOBTOWN_FIELD(d, onDeath);
    d.ReadOnly("dead", [](const Health& h) { return h.IsDead(); });
    MOBTOWN_OP(d, TakeDamage);
    MOBTOWN_OP(d, Kill);
}

void Health::TakeDamage(float amount) {
    if (dead_ || !(amount > 0)) return;
    currentHealth -= amount;
    if (const GameObject* owner = gameObject()) hurtAt_ = owner->engine().time;
    if (currentHealth > 0) return;
    currentHealth = 0;
    dead_ = true;
    onDeath.Invoke();  // last: the death may destroy the owner
}

void Health::Kill() {
    // A health already at 0 that never died still dies: the death is what counts.
    if (!dead_) TakeDamage(currentHealth > 0 ? currentHealth : 1);
}

}  // namespace mobtown
