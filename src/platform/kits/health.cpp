#include "platform/kits/health.h"

namespace mobtown {

MOBTOWN_TYPE(Health)

void Health::Describe(Describer<Health>& d) {
    d.Field("maxHealth", &Health::maxHealth);
    d.Field("currentHealth", &Health::currentHealth);
    d.Field("onDeath", &Health::onDeath);
    d.ReadOnly("isDead", [](const Health& h) { return h.IsDead(); });
    d.Op("TakeDamage", &Health::TakeDamage);
    d.Op("Kill", &Health::Kill);
}

void Health::TakeDamage(float amount) {
    if (IsDead() || !(amount > 0)) return;
    currentHealth -= amount;
    if (currentHealth > 0) return;
    currentHealth = 0;
    onDeath.Invoke();  // last: the death may destroy the owner
}

void Health::Kill() {
    if (!IsDead()) TakeDamage(currentHealth);
}

}  // namespace mobtown
