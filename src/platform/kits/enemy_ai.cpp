#include "platform/kits/enemy_ai.h"

#include <algorithm>

#include "platform/core/describe.h"
#include "platform/device/random.h"
#include "platform/kits/ground_plane.h"
#include "platform/kits/health.h"
#include "platform/kits/nav_grid.h"
#include "platform/kits/play_hold.h"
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
        case EnemyAI::State::Cover:
            return "cover";
        case EnemyAI::State::Dead:
            return "dead";
    }
    return "idle";
}

constexpr float kPersonalSpace = 1.5f;  // metres two enemies keep between them
constexpr float kArrived = 0.5f;        // metres from a place that count as there
constexpr float kHideTime = 1.5f;       // seconds behind cover between leaning out
constexpr float kLeanTime = 2.0f;       // seconds leaning out to shoot
constexpr float kLeanReach = 4;         // metres from its cover it leans out at most
constexpr float kWallNear = 2.5f;       // metres from a wall that count as behind it
constexpr int kCoverLooks = 80;         // places it weighs for cover at most
constexpr double kRelayAfter = 3;       // seconds a way is walked before it is laid again
constexpr float kGoalMoved = 2;         // metres the goal moves that lay the way again
constexpr int kFiringAtOnce = 2;        // enemies that fire at one target at a time
constexpr double kFiringFor = 2;        // seconds after its last shot that an enemy counts as firing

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
    MOBTOWN_FIELD(d, reactionTime);
    MOBTOWN_FIELD(d, earshot);
    MOBTOWN_FIELD(d, coverRange);
    MOBTOWN_FIELD(d, onSpotted);
    d.ReadOnly("state", [](const EnemyAI& e) { return std::string(StateName(e.state_)); });
}

// Health can run out before this enemy's next Update calls Die, so both the state and the Health
// are asked. An enemy without a Health counts as alive until its state is Dead.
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
    if (LevelHeld(*this)) return;  // the player holds the level: it stands, its gun quiet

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
    // A hit sends it behind cover, when there is any near.
    const Health* mine = GetComponent<Health>();
    const bool hurt = mine && health_ >= 0 && mine->currentHealth < health_;
    if (mine) health_ = mine->currentHealth;
    if (hurt && !covering_ && FindCover(*self, there)) {
        hunting_ = true;
        lastSeen_ = there;
    }
    if (covering_) return InCover(*self, there, victim);
    if (!Sees(here, there, distance)) return Search(*self);
    lastSeen_ = there;
    if (!hunting_) {
        hunting_ = true;
        cooldown_ = fireRate > 0 ? 1 / fireRate : 0;  // a moment to raise the gun
        if (!spotted_) {
            spotted_ = true;
            cooldown_ = std::max(cooldown_, reactionTime);  // the first sight takes it by surprise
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
    if (!MayFire()) return;
    cooldown_ = 1 / fireRate;
    if (victim) Shoot(*victim, *self);
}

bool EnemyAI::MayFire() const {
    if (cooldown_ > kShotSlack || !(fireRate > 0)) return false;
    const EnemyRoster& roster = gameObject()->engine().GetSystem<EnemyRoster>();
    return roster.Firing(*this, gameObject()->engine().time, kFiringFor) < kFiringAtOnce;
}

void EnemyAI::Hear(Vec3 where) {
    const GameObject* foe = target.get();
    if (state_ == State::Dead || !foe || covering_) return;
    if (ground::Distance(gameObject()->position(), where) > earshot) return;
    hunting_ = true;
    lastSeen_ = foe->position();
}

// A clear line to the target within sight range; once it is after the target it keeps
// it in sight out to twice that.
bool EnemyAI::Sees(Vec3 here, Vec3 there, float distance) const {
    // By default a target is noticed within 22 m but followed out to 44 m, so one hovering at the
    // edge does not flicker in and out of sight.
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
    if (!WalkTo(self, lastSeen_, 0)) {
        hunting_ = false;  // no way there
        state_ = State::Idle;
    }
}

bool EnemyAI::WalkTo(GameObject& self, Vec3 to, float keepOff) {
    const Vec3 here = self.position();
    NavGrid& grid = self.engine().GetSystem<NavGrid>();
    if (grid.StraightWalk(here, to)) {
        path_.clear();
        self.SetRotation(ground::Facing(here, to));
        CloseIn(self, to - here, ground::Distance(here, to), keepOff);
        return true;
    }
    const double now = Time::time();
    if (path_.empty() || now - pathLaid_ > kRelayAfter ||
        (ground::Distance(pathGoal_, to) > kGoalMoved && now - pathLaid_ > 0.5)) {
        float length = 0;
        grid.FindPath(here, to, path_, length);
        pathGoal_ = to;
        pathLaid_ = now;
        if (path_.empty()) return false;
    }
    while (path_.size() > 1 && ground::Distance(here, path_.front()) < kArrived)
        path_.erase(path_.begin());
    const Vec3 next = path_.front();
    self.SetRotation(ground::Facing(here, next));
    CloseIn(self, next - here, ground::Distance(here, next), path_.size() == 1 ? keepOff : 0);
    return true;
}

// The nearest free place within reach, next to a wall, that the target cannot see.
bool EnemyAI::FindCover(GameObject& self, Vec3 foe) {
    NavGrid& grid = self.engine().GetSystem<NavGrid>();
    PhysicsWorld& world = self.engine().GetSystem<PhysicsWorld>();
    int looks = 0;
    for (const Vec3& place : grid.FreeCellsNear(self.position(), coverRange)) {
        if (!grid.NextToWall(place, kWallNear)) continue;
        if (++looks > kCoverLooks) break;
        if (ClearLine(world, place, foe)) continue;
        cover_ = place;
        covering_ = true;
        leaning_ = false;
        coverFor_ = kHideTime;
        path_.clear();
        return true;
    }
    return false;
}

// Behind cover it waits, then leans out to where it sees the target, shoots a while, and
// steps back. Where the target can see its cover now, it looks for other cover, or comes
// out to fight.
void EnemyAI::InCover(GameObject& self, Vec3 foe, Health* victim) {
    const Vec3 here = self.position();
    PhysicsWorld& world = self.engine().GetSystem<PhysicsWorld>();
    coverFor_ -= Time::deltaTime();
    cooldown_ = std::max(0.0f, cooldown_ - Time::deltaTime());
    if (!leaning_) {
        state_ = State::Cover;
        if (ground::Distance(here, cover_) > kArrived) {
            if (!WalkTo(self, cover_, 0)) covering_ = false;
            return;
        }
        if (ClearLine(world, here, foe) && !FindCover(self, foe)) {
            covering_ = false;  // nowhere to hide from here: it fights in the open
            return;
        }
        self.SetRotation(ground::Facing(here, foe));
        if (coverFor_ > 0) return;
        NavGrid& grid = self.engine().GetSystem<NavGrid>();
        for (const Vec3& place : grid.FreeCellsNear(cover_, kLeanReach))
            if (ClearLine(world, place, foe) && grid.StraightWalk(cover_, place)) {
                leanOut_ = place;
                leaning_ = true;
                coverFor_ = kLeanTime;
                return;
            }
        covering_ = false;  // it cannot see the target from near here: after it again
        return;
    }
    if (ground::Distance(here, leanOut_) > kArrived) {
        state_ = State::Cover;
        self.SetRotation(ground::Facing(here, leanOut_));
        CloseIn(self, leanOut_ - here, ground::Distance(here, leanOut_), 0);
    } else {
        state_ = State::Shooting;
        self.SetRotation(ground::Facing(here, foe));
        if (victim && ground::Distance(here, foe) <= 2 * sightRange && MayFire() &&
            ClearLine(world, here, foe)) {
            cooldown_ = 1 / fireRate;
            Shoot(*victim, self);
        }
    }
    if (coverFor_ <= 0) {
        leaning_ = false;
        coverFor_ = kHideTime;
    }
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
    walked_ += ground::Distance({}, step);
    const Vec3 next = here + step;
    if (auto* body = self.GetComponent<Rigidbody>(); body && !body->IsDestroyed())
        body->MovePosition(next);
    else
        self.SetPosition(next);
}

void EnemyAI::Shoot(Health& victim, GameObject& self) {
    if (AudioSource* gun = self.GetComponent<AudioSource>()) gun->PlayOneShot(shotSound);
    const bool hit = engine().random().value() < accuracy;
    // A miss goes past the victim by a step.
    const Vec3 to = victim.gameObject()->position() + (hit ? Vec3{} : Vec3{0.9f, 0, 0.6f});
    lastShot_ = {self.engine().time, to, hit};
    if (hit) victim.TakeDamage(damage);
    self.engine().GetSystem<EnemyRoster>().Noise(self.position());
}

// A dead enemy drops where it stood and does nothing more.
void EnemyAI::Die(GameObject& self) {
    state_ = State::Dead;
    covering_ = false;
    self.SetRotation(self.rotation() * Quat::AxisAngle({1, 0, 0}, -90));
    self.engine().GetSystem<EnemyRoster>().Noise(self.position());
}

void EnemyRoster::Add(EnemyAI& enemy) {
    // Adding an enemy twice keeps one entry, so it pushes its neighbours once.
    if (std::find(enemies_.begin(), enemies_.end(), &enemy) == enemies_.end())
        enemies_.push_back(&enemy);
}

void EnemyRoster::Noise(Vec3 where) {
    ++noises_;
    lastNoise_ = where;
    // A copy: an enemy that hears may leave the field before the others hear.
    const std::vector<EnemyAI*> all = enemies_;
    for (EnemyAI* enemy : all)
        if (std::find(enemies_.begin(), enemies_.end(), enemy) != enemies_.end() &&
            enemy->IsAlive())
            enemy->Hear(where);
}

int EnemyRoster::Firing(const EnemyAI& but, double now, double within) const {
    int firing = 0;
    for (const EnemyAI* enemy : enemies_)
        if (enemy != &but && enemy->target.get() == but.target.get() && enemy->IsAlive() &&
            enemy->lastShot().at >= 0 && now - enemy->lastShot().at < within)
            ++firing;
    return firing;
}

void EnemyRoster::Remove(EnemyAI& enemy) {
    enemies_.erase(std::remove(enemies_.begin(), enemies_.end(), &enemy), enemies_.end());
}

}  // namespace mobtown
