/*
 * Turns a held trigger into timed shots that aim themselves. Each frame Update runs the cooldown
 * down and, once it is spent, calls Fire, which makes the noise, asks AimedEnemy for a target and
 * records the shot. Only with a target does it go on to turn the character, count a hit and deal
 * damage.
 */
#include "platform/kits/shooter.h"

#include <algorithm>
#include <cmath>

#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "platform/device/input.h"
#include "platform/kits/character.h"
#include "platform/kits/enemy_ai.h"
#include "platform/kits/ground_plane.h"
#include "platform/kits/health.h"
#include "platform/physics/physics.h"
#include "platform/physics/raycast.h"

namespace mobtown {

MOBTOWN_TYPE(Shooter)

void Shooter::Describe(Describer<Shooter>& d) {
    MOBTOWN_FIELD(d, hitMarker);
    MOBTOWN_FIELD(d, gunSound);
    MOBTOWN_FIELD(d, hitSound);
    MOBTOWN_FIELD(d, aimAngle);
    d.ReadOnly("weapon", [](const Shooter& s) { return s.gun_.name; });
    d.ReadOnly("shots", [](const Shooter& s) { return s.shots_; });
    d.ReadOnly("hits", [](const Shooter& s) { return s.hits_; });
}

void Shooter::Equip(const GunStats& gun) {
    gun_ = gun;
    // A new gun can fire at once, whatever wait the old one had left.
    cooldown_ = 0;
}

void Shooter::OnDisable() {
    triggerHeld_ = false;
}

void Shooter::Update() {
    cooldown_ = std::max(0.0f, cooldown_ - Time::deltaTime());
    // The rate is tested here because it is divided by below; a rate of 4 gives a wait of 0.25.
    if (!(triggerHeld_ || engine().input().fire()) || !HasGun() || cooldown_ > kShotSlack ||
        !(gun_.fireRate > 0))
        return;
    cooldown_ = 1 / gun_.fireRate;
    Fire();
}

EnemyAI* Shooter::AimedEnemy() const {
    const GameObject* self = gameObject();
    const Vec3 here = self->position();
    const Vec3 ahead = ground::Forward(self->rotation());
    // Angles are compared by cosine, which shrinks as the angle grows: 60 degrees gives 0.5, and a
    // lower value is too far aside.
    const float widest = std::cos(aimAngle * 3.14159265358979f / 180.0f);
    EnemyAI* best = nullptr;
    float bestDistance = gun_.range;
    for (EnemyAI* enemy : self->engine().GetSystem<EnemyRoster>().All()) {
        if (!enemy->IsAlive()) continue;
        const Vec3 there = enemy->gameObject()->position();
        const float distance = ground::Distance(here, there);
        // Starting from the gun's range, this one test covers both reach and nearness; at equal
        // distances the later enemy wins.
        if (distance > bestDistance) continue;
        const float facing =
            distance > 1e-4f
                ? ((there.x - here.x) * ahead.x + (there.z - here.z) * ahead.z) / distance
                : 1;
        // The sight check comes last, so it runs just for enemies that would become the new best.
        if (facing < widest || !ClearLine(self->engine().GetSystem<PhysicsWorld>(), here, there))
            continue;
        best = enemy;
        bestDistance = distance;
    }
    return best;
}

void Shooter::Fire() {
    ++shots_;
    gunSound.With([this](AudioSource& s) { s.PlayOneShot(gun_.shot); });
    gameObject()->engine().GetSystem<EnemyRoster>().Noise(gameObject()->position());
    EnemyAI* enemy = AimedEnemy();
    GameObject* self = gameObject();
    // A miss flies on the way the character faces, as far as the gun reaches.
    const Vec3 ahead = self->rotation().Rotate({0, 0, 1});
    // With a range of 50 a miss still ends 30 away; a hit moves the end onto the enemy.
    lastShot_ = {self->engine().time, self->position() + ahead * std::min(gun_.range, 30.0f),
                 enemy != nullptr};
    if (!enemy) return;
    lastShot_.to = enemy->gameObject()->position();
    self->SetRotation(ground::Facing(self->position(), enemy->gameObject()->position()));
    ++hits_;
    hitMarker.Call(&HitMarker::Flash);
    hitSound.Call(&AudioSource::Play);
    if (Health* health = enemy->GetComponent<Health>()) health->TakeDamage(gun_.damage);
}

}  // namespace mobtown
