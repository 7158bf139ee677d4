/*
 * Each frame weighs the car's sideways slip and braking into one strength, and while that is above
 * zero joins each rear tyre's last place to its present one. The stretches go into a ring where
 * the newest overwrite the oldest: two a frame, so 512 hold 256 marking frames.
 */
#include "platform/kits/tyre_marks.h"

#include <algorithm>
#include <cmath>

#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "platform/kits/vehicle.h"
#include "platform/physics/physics.h"

namespace mobtown {

MOBTOWN_TYPE(TyreMarks)

void TyreMarks::Describe(Describer<TyreMarks>& d) {
    MOBTOWN_FIELD(d, slideFrom);
    MOBTOWN_FIELD(d, brakeFrom);
}

void TyreMarks::Update() {
    GameObject* self = gameObject();
    const CarController* car = self->GetComponent<CarController>();
    const Rigidbody* body = self->GetComponent<Rigidbody>();
    if (!car || !body) return;
    const Vec3 velocity = body->velocity();
    const Vec3 forward = self->rotation().Rotate({0, 0, 1});
    const Vec3 right = self->rotation().Rotate({1, 0, 0});
    const float sideways = std::fabs(velocity.x * right.x + velocity.z * right.z);
    const float speed = std::sqrt(velocity.x * velocity.x + velocity.z * velocity.z);
    // Full reverse also holds the throttle below -0.5, so only a car still rolling forward counts
    // as braking.
    const bool braking = car->throttle() < -0.5f && speed > brakeFrom &&
                         velocity.x * forward.x + velocity.z * forward.z > 0;
    // With slideFrom at 2.5, slipping at 5 m/s gives 0.5 and 7.5 or more gives 1; hard braking
    // gives at least 0.6.
    const float strength =
        std::max(std::clamp((sideways - slideFrom) / (2 * slideFrom), 0.0f, 1.0f),
                 braking ? 0.6f : 0.0f);
    // The rear tyres, where the car's picture puts them.
    float length = 4.4f, width = 2.0f;
    if (const Collider* shape = self->GetComponent<Collider>()) {
        length = std::max(2.0f, std::abs(shape->size.z));
        width = std::max(1.2f, std::abs(shape->size.x));
    }
    const Vec3 at = self->position();
    const std::array<Vec3, 2> tyres = {at - forward * (0.3f * length) - right * (0.44f * width),
                                       at - forward * (0.3f * length) + right * (0.44f * width)};
    const bool marking = strength > 0 && car->isActiveAndEnabled();
    // The first marking frame lays nothing: before the first update last_ holds no real place to
    // draw from.
    if (marking && marking_)
        for (int i = 0; i < 2; ++i) {
            stretches_[next_] = {last_[i], tyres[i], self->engine().time, strength};
            next_ = (next_ + 1) % kStretches;
        }
    marking_ = marking;
    last_ = tyres;
}

}  // namespace mobtown
