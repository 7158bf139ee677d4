#include "platform/physics/physics.h"

#include <algorithm>
#include <cmath>

#include "platform/core/describe.h"

namespace mobtown {
namespace {

void Store(Vec3 v, float out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// Two boxes are apart exactly when their shadows are apart on one of fifteen axes: the
// three edge directions of each box and the nine cross products of one edge direction of
// each (the separating axis theorem for oriented boxes).
template <class Placed>
bool BoxesOverlap(const Placed& a, const Placed& b) {
    // Parallel edges make some cross products vanish; the tolerance keeps those axes from
    // separating boxes that meet.
    constexpr float kTolerance = 1e-6f;
    float r[3][3], absR[3][3], t[3];
    float between[3];
    for (int k = 0; k < 3; ++k) between[k] = b.center[k] - a.center[k];
    for (int i = 0; i < 3; ++i) {
        t[i] = between[0] * a.axes[i][0] + between[1] * a.axes[i][1] + between[2] * a.axes[i][2];
        for (int j = 0; j < 3; ++j) {
            r[i][j] = a.axes[i][0] * b.axes[j][0] + a.axes[i][1] * b.axes[j][1] +
                      a.axes[i][2] * b.axes[j][2];
            absR[i][j] = std::fabs(r[i][j]) + kTolerance;
        }
    }
    const float* ea = a.half;
    const float* eb = b.half;
    for (int i = 0; i < 3; ++i) {
        const float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
        if (std::fabs(t[i]) > ea[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
        if (std::fabs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) > ra + eb[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            const float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            if (std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra + rb) return false;
        }
    }
    return true;
}

}  // namespace

// ---- Rigidbody ----

MOBTOWN_TYPE(Rigidbody)

void Rigidbody::Describe(Describer<Rigidbody>& d) {
    MOBTOWN_FIELD(d, drag);
    MOBTOWN_FIELD(d, isKinematic);
    MOBTOWN_FIELD(d, freezeRotation);
}

void Rigidbody::MovePosition(Vec3 position) {
    position_ = position;
    movePosition_ = true;
    Queue();
}

void Rigidbody::MoveRotation(Quat rotation) {
    rotation_ = rotation;
    moveRotation_ = true;
    Queue();
}

void Rigidbody::Queue() {
    if (queued_) return;
    queued_ = true;
    gameObject()->engine().GetSystem<PhysicsWorld>().QueueMove(*this);
}

// ---- Collider ----

MOBTOWN_TYPE(Collider)

void Collider::Describe(Describer<Collider>& d) {
    MOBTOWN_FIELD(d, isTrigger);
    MOBTOWN_FIELD(d, center);
    MOBTOWN_FIELD(d, size);
}

Rigidbody* Collider::attachedRigidbody() const {
    for (GameObject* at = gameObject(); at; at = at->parent())
        if (Rigidbody* body = at->GetComponent<Rigidbody>()) return body;
    return nullptr;
}

void Collider::OnEnabledChanged(bool now) {
    if (now == registered_) return;
    registered_ = now;
    PhysicsWorld& world = gameObject()->engine().GetSystem<PhysicsWorld>();
    if (now)
        world.Add(*this);
    else
        world.Remove(*this);
}

// ---- PhysicsWorld ----

PhysicsWorld::PhysicsWorld(Engine&) {
    colliders_.reserve(256);
    placed_.reserve(256);
    moves_.reserve(64);
    contacts_.reserve(64);
    messages_.reserve(64);
}

void PhysicsWorld::Add(Collider& collider) {
    colliders_.push_back(&collider);
}

void PhysicsWorld::Remove(Collider& collider) {
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), &collider),
                     colliders_.end());
    contacts_.erase(std::remove_if(contacts_.begin(), contacts_.end(),
                                   [&](const Contact& c) {
                                       return c.rawA == &collider || c.rawB == &collider;
                                   }),
                    contacts_.end());
}

void PhysicsWorld::QueueMove(Rigidbody& body) {
    moves_.emplace_back(&body);
}

const char* PhysicsWorld::WhyNoContact(const Collider& a, const Collider& b) {
    if (&a == &b) return "a collider cannot touch itself";
    if (!a.isActiveAndEnabled() || !b.isActiveAndEnabled())
        return "a collider that is not active and enabled touches nothing";
    if (!a.isTrigger && !b.isTrigger) return "neither collider is a trigger";
    const Rigidbody* bodyA = a.attachedRigidbody();
    const Rigidbody* bodyB = b.attachedRigidbody();
    if (!bodyA && !bodyB) return "neither collider belongs to a Rigidbody";
    if (bodyA == bodyB) return "both colliders belong to the same Rigidbody";
    return nullptr;
}

bool PhysicsWorld::Touch(Collider& mover, Collider& volume, bool touching) {
    if (WhyNoContact(mover, volume)) return false;
    Contact* contact = Find(mover, volume);
    if (touching && !contact) {
        contacts_.push_back(Contact{&mover, &volume, &mover, &volume});
        contact = &contacts_.back();
    }
    if (contact) contact->forced = touching;
    return true;
}

PhysicsWorld::Contact* PhysicsWorld::Find(const Collider& a, const Collider& b) {
    for (Contact& c : contacts_)
        if ((c.rawA == &a && c.rawB == &b) || (c.rawA == &b && c.rawB == &a)) return &c;
    return nullptr;
}

void PhysicsWorld::PhysicsStep() {
    if (!moves_.empty()) ApplyMoves();
    if (contacts_.empty() && !AnyTrigger()) return;
    Place();
    FindOverlaps();
    for (Contact& c : contacts_) {
        const bool now = c.overlap || (c.forced && !WhyNoContact(*c.rawA, *c.rawB));
        if (now != c.touching) messages_.push_back(Message{c.a, c.b, now});
        c.touching = now;
    }
    contacts_.erase(std::remove_if(contacts_.begin(), contacts_.end(),
                                   [](const Contact& c) { return !c.touching && !c.forced; }),
                    contacts_.end());
    if (!messages_.empty()) Dispatch();
}

void PhysicsWorld::ApplyMoves() {
    for (const Ref<Rigidbody>& ref : moves_) {
        Rigidbody* body = ref.get();
        if (!body) continue;
        GameObject* object = body->gameObject();
        if (object->activeInHierarchy()) {
            if (body->movePosition_) object->SetPosition(body->position_);
            if (body->moveRotation_) object->SetRotation(body->rotation_);
        }
        body->queued_ = body->movePosition_ = body->moveRotation_ = false;
    }
    moves_.clear();
}

bool PhysicsWorld::AnyTrigger() const {
    return std::any_of(colliders_.begin(), colliders_.end(),
                       [](const Collider* c) { return c->isTrigger; });
}

void PhysicsWorld::Place() {
    placed_.clear();
    for (Collider* collider : colliders_) {
        const GameObject* object = collider->gameObject();
        const Quat turn = object->rotation();
        Placed p;
        p.collider = collider;
        p.body = collider->attachedRigidbody();
        Store(object->position() + turn.Rotate(collider->center), p.center);
        Store(turn.Rotate({1, 0, 0}), p.axes[0]);
        Store(turn.Rotate({0, 1, 0}), p.axes[1]);
        Store(turn.Rotate({0, 0, 1}), p.axes[2]);
        Store({std::fabs(collider->size.x) / 2, std::fabs(collider->size.y) / 2,
               std::fabs(collider->size.z) / 2},
              p.half);
        for (int k = 0; k < 3; ++k)
            p.reach[k] = std::fabs(p.axes[0][k]) * p.half[0] + std::fabs(p.axes[1][k]) * p.half[1] +
                         std::fabs(p.axes[2][k]) * p.half[2];
        placed_.push_back(p);
    }
}

void PhysicsWorld::FindOverlaps() {
    for (Contact& c : contacts_) c.overlap = false;
    // Each trigger against every other collider; a pair of triggers is met once.
    for (size_t i = 0; i < placed_.size(); ++i) {
        const Placed& a = placed_[i];
        if (!a.collider->isTrigger) continue;
        for (size_t j = 0; j < placed_.size(); ++j) {
            const Placed& b = placed_[j];
            if (j == i || (b.collider->isTrigger && j < i) || a.body == b.body) continue;
            bool apart = false;
            for (int k = 0; k < 3 && !apart; ++k)
                apart = std::fabs(a.center[k] - b.center[k]) > a.reach[k] + b.reach[k];
            if (apart || !BoxesOverlap(a, b)) continue;
            Contact* contact = Find(*a.collider, *b.collider);
            if (!contact) {
                contacts_.push_back(Contact{a.collider, b.collider, a.collider, b.collider});
                contact = &contacts_.back();
            }
            contact->overlap = true;
        }
    }
}

void PhysicsWorld::Dispatch() {
    const auto deliver = [](const Ref<Collider>& to, const Ref<Collider>& from, bool enter) {
        Collider* self = to.get();
        Collider* other = from.get();
        if (!self || !other) return;
        if (enter && (!self->isActiveAndEnabled() || !other->isActiveAndEnabled())) return;
        const Rigidbody* body = self->attachedRigidbody();
        ForEachContactListener(self->gameObject(), body ? body->gameObject() : nullptr,
                               [&](Script& script) {
                                   if (enter)
                                       script.OnTriggerEnter(*other);
                                   else
                                       script.OnTriggerExit(*other);
                               });
    };
    // Messages may switch colliders off or destroy them; each is checked as it is delivered.
    for (size_t i = 0; i < messages_.size(); ++i) {
        deliver(messages_[i].a, messages_[i].b, messages_[i].enter);
        deliver(messages_[i].b, messages_[i].a, messages_[i].enter);
    }
    messages_.clear();
}

}  // namespace mobtown
