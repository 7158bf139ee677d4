#include "platform/kits/enemy_ai.h"

#include <algorithm>

#include "platform/core/describe.h"
#include "platform/device/random.h"
#include "platform/kits/ground_plane.h"
#include "platform/kits/health.h"
#include "platform/kits/weapon.h"
#include "platform/physics/physics.h"
#include "platform/physics/raycast.h"

namespace mobtown {

namespace {

const char* StateName(EnemyAI::State state) {
    switch (state) {
        case EnemyAI::State::Idle:
            return "idle";
        case EnemyAI::State::Closing:
            return "closing";
        case EnemyAI::State::Shooting:
            return "shooting";
        case EnemyAI::State::Searching:
            return "searching";
        case EnemyAI::State::Dead:
            return "dead";
    }
    return "idle";
}

constexpr float kPersonalSpace = 1.5f;  // metres two enemies keep between them
constexpr float kArrived = 0.5f;        // metres from a place that count as there

}  // namespace

MOBTOWN_TYPE(EnemyAI)

void EnemyAI::Describe(Describer<EnemyAI>& d) {
    MOBTOWN_FIELD(d, target);
    MOBTOWN_FIELD(d, sightRange);
    MOBTOWN_FIELD(d, attackRange);
    MOBTOWN_FIELD(d, shotSound);
    MOBTOWN_FIELD(d, stopDistance);
    MOBTOWN_FIELD(d, moveSpeed);
    MOBTOWN_FIELD(d, fireRate);
    MOBTOWN_FIELD(d, accuracy);
    MOBTOWN_FIELD(d, damage);
    MOBTOWN_FIELD(d, onSpotted);
    d.ReadOnly("state", [](const EnemyAI& e) { return std::string(StateName(e.state_)); });
}

bool EnemyAI::IsAlive() const {
    const Health* health = GetComponent<Health>();
    return state_ != State::Dead && !(health && health->IsDead());
}

void EnemyAI::OnEnable() {
    gameObject()->engine().GetSystem<EnemyRoster>().Add(*this);
}

void EnemyAI::OnDisable() {
    gameObject()->engine().GetSystem<EnemyRoster>().Remove(*this);
}

void EnemyAI::Update() {
    GameObject* self = gameObject();
    if (state_ == State::Dead) return;
    if (!IsAlive()) return Die(*self);

    GameObject* foe = target.get();
    Health* victim = foe ? foe->GetComponent<Health>() : nullptr;
    if (!foe || !foe->activeInHierarchy() || (victim && victim->IsDead())) {
        state_ = State::Idle;  // nothing left to fight: it stands where it is
        hunting_ = false;
        return;
    }
    const Vec3 here = self->position();
    const Vec3 there = foe->position();
    const float distance = ground::Distance(here, there);
    if (!Sees(here, there, distance)) return Search(*self);
    lastSeen_ = there;
    if (!hunting_) {
        hunting_ = true;
        cooldown_ = fireRate > 0 ? 1 / fireRate : 0;  // a moment to raise the gun
        if (!spotted_) {
            spotted_ = true;
            onSpotted.Invoke();
            if (!IsAlive() || self->IsDestroyed()) return;
        }
    }

    self->SetRotation(ground::Facing(here, there));
    CloseIn(*self, there - here, distance, stopDistance);
    cooldown_ = std::max(0.0f, cooldown_ - Time::deltaTime());
    if (distance > attackRange) {
        state_ = State::Closing;
        return;
    }
    state_ = State::Shooting;
    if (cooldown_ > kShotSlack || !(fireRate > 0)) return;
    cooldown_ = 1 / fireRate;
    if (victim) Shoot(*victim);
}

// A clear line to the target within sight range; once it is after the target it keeps
// it in sight out to twice that.
bool EnemyAI::Sees(Vec3 here, Vec3 there, float distance) const {
    if (distance > (hunting_ ? 2 * sightRange : sightRange)) return false;
    return ClearLine(gameObject()->engine().GetSystem<PhysicsWorld>(), here, there);
}

// Out of sight of the target it was after, it goes to where it saw the target last;
// finding no one there, it stands.
void EnemyAI::Search(GameObject& self) {
    const Vec3 here = self.position();
    const float left = ground::Distance(here, lastSeen_);
    if (!hunting_ || left < kArrived) {
        hunting_ = false;
        state_ = State::Idle;
        return;
    }
    state_ = State::Searching;
    self.SetRotation(ground::Facing(here, lastSeen_));
    CloseIn(self, lastSeen_ - here, left, 0);
}

void EnemyAI::CloseIn(GameObject& self, Vec3 toward, float distance, float keepOff) {
    Vec3 step;
    const float reach = moveSpeed * Time::deltaTime();
    if (distance > keepOff && reach > 0) {
        const float go = std::min(reach, distance - keepOff);
        step = Vec3{toward.x, 0, toward.z} * (go / distance);
    }
    // Enemies spread out instead of walking into one another.
    const Vec3 here = self.position();
    for (EnemyAI* other : self.engine().GetSystem<EnemyRoster>().All()) {
        if (other == this || !other->IsAlive()) continue;
        const Vec3 there = other->gameObject()->position();
        const float apart = ground::Distance(here, there);
        if (apart >= kPersonalSpace || reach <= 0) continue;
        const Vec3 away = apart > 1e-4f ? Vec3{here.x - there.x, 0, here.z - there.z} * (1 / apart)
                                        : Vec3{1, 0, 0};
        step = step + away * std::min(reach, kPersonalSpace - apart);
    }
    if (step == Vec3{}) return;
    const Vec3 next = here + step;
    if (auto* body = self.GetComponent<Rigidbody>(); body && !body->IsDestroyed())
        body->MovePosition(next);
    else
        self.SetPosition(next);
}

void EnemyAI::Shoot(Health& victim) {
    if (AudioSource* gun = gameObject()->GetComponent<AudioSource>()) gun->PlayOneShot(shotSound);
    if (engine().random().value() < accuracy) victim.TakeDamage(damage);
}

// A dead enemy drops where it stood and does nothing more.
void EnemyAI::Die(GameObject& self) {
    state_ = State::Dead;
    self.SetRotation(self.rotation() * Quat::AxisAngle({1, 0, 0}, -90));
}

void EnemyRoster::Add(EnemyAI& enemy) {
    if (std::find(enemies_.begin(), enemies_.end(), &enemy) == enemies_.end())
        enemies_.push_back(&enemy);
}

void EnemyRoster::Remove(EnemyAI& enemy) {
    enemies_.erase(std::remove(enemies_.begin(), enemies_.end(), &enemy), enemies_.end());
}

}  // namespace mobtown
