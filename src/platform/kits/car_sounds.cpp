/*
 * Once a frame, reads the body's velocity and the car's throttle and turns them into pitch and
 * volume for two looping sources and a trigger for two crash sounds. Only the horizontal part of
 * the velocity counts, so falling neither revs the engine nor sounds a crash. The crash test
 * compares this frame's velocity with the one stored by the previous frame, and disabling the
 * component drops that stored value.
 */
#include "platform/kits/car_sounds.h"

#include <algorithm>
#include <cmath>

#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "platform/kits/vehicle.h"
#include "platform/physics/physics.h"

namespace mobtown {
namespace {
constexpr float kKmhPerMs = 3.6f;
// The most the pedals change the speed in a second (m/s): more than that is a blow.
constexpr float kDrivenChange = 14;
constexpr float kCrashGap = 0.35f;  // seconds between two crash sounds
constexpr float kSlideFrom = 1.5f;  // m/s sideways where the tyres start to squeal
constexpr float kSlideFull = 6;     // and squeal at full volume
}  // namespace

MOBTOWN_TYPE(CarSounds)

void CarSounds::Describe(Describer<CarSounds>& d) {
    MOBTOWN_FIELD(d, engine);
    MOBTOWN_FIELD(d, skid);
    MOBTOWN_FIELD(d, crashLight);
    MOBTOWN_FIELD(d, crashHeavy);
    MOBTOWN_FIELD(d, lightImpact);
    MOBTOWN_FIELD(d, heavyImpact);
}

float CarSounds::EnginePitch(float speedShare, float throttle) {
    // Standing with no throttle gives 0.7, and top speed at full throttle gives 0.7 + 1.1 + 0.12 =
    // 1.92. The share is capped at 1.2, so a car far over its top speed stops climbing in pitch.
    // Reverse throttle loads the engine as much as forward.
    return 0.7f + 1.1f * std::clamp(speedShare, 0.0f, 1.2f) + 0.12f * std::fabs(throttle);
}

void CarSounds::OnDisable() {
    engine.Call(&AudioSource::Stop);
    skid.Call(&AudioSource::Stop);
    // The first Update after enabling then only records a velocity, so a change made while
    // disabled is not heard as a crash.
    hasLast_ = false;
}

namespace {
// A looping source on at `volume` (off at 0), started when it is not playing.
void Keep(AudioSource& s, float volume) {
    s.volume = volume;
    if (volume <= 0) {
        // Play and Stop are called only when the state changes, so a loop that is already running
        // is not started again every frame.
        if (s.isPlaying()) s.Stop();
    } else if (!s.isPlaying()) {
        s.Play();
    }
}
}  // namespace

void CarSounds::Update() {
    const CarController* car = gameObject()->GetComponent<CarController>();
    const Rigidbody* body = gameObject()->GetComponent<Rigidbody>();
    if (!car || !body) return;
    const Vec3 velocity = body->velocity();
    const float speed = std::sqrt(velocity.x * velocity.x + velocity.z * velocity.z);
    const bool running = car->isActiveAndEnabled() && car->engineRunning();

    engine.With([&](AudioSource& s) {
        // topSpeed is in km/h: 20 m/s is 72 km/h, half of a topSpeed of 144. A topSpeed of 0
        // counts as no share, which avoids the division.
        const float share = car->topSpeed > 0 ? speed * kKmhPerMs / car->topSpeed : 0;
        s.pitch = EnginePitch(share, car->throttle());
        Keep(s, running ? std::min(1.0f, 0.45f + 0.35f * std::fabs(car->throttle()) + 0.2f * share)
                        : 0.0f);
    });

    const Vec3 right = gameObject()->rotation().Rotate({1, 0, 0});
    const float sideways = std::fabs(velocity.x * right.x + velocity.z * right.z);
    skid.With([&](AudioSource& s) {
        // Sliding at 3.75 m/s gives (3.75 - 1.5) / 4.5 = 0.5; at 1.5 or less the volume is 0 and
        // Keep stops the loop.
        Keep(s, std::clamp((sideways - kSlideFrom) / (kSlideFull - kSlideFrom), 0.0f, 1.0f));
    });

    const float dt = Time::deltaTime();
    crashCooldown_ = std::max(0.0f, crashCooldown_ - dt);
    if (hasLast_ && dt > 0) {
        const Vec3 change{velocity.x - lastVelocity_.x, 0, velocity.z - lastVelocity_.z};
        // Subtracts what the pedals could explain in this frame. Dropping from 10 to 5 m/s in 0.02
        // s leaves 5 - 0.28 = 4.72, a knock with the default limits, at volume 0.5 + 4.72 / 14,
        // about 0.84.
        const float blow =
            std::sqrt(change.x * change.x + change.z * change.z) - kDrivenChange * dt;
        if (blow >= lightImpact && crashCooldown_ <= 0) {
            crashCooldown_ = kCrashGap;
            crashedAt_ = Time::time();
            crashBlow_ = blow;
            const Ref<AudioSource>& sound = blow >= heavyImpact ? crashHeavy : crashLight;
            sound.With([&](AudioSource& s) {
                s.volume = std::clamp(0.5f + blow / (2 * heavyImpact), 0.5f, 1.0f);
                s.Play();
            });
        }
    }
    // Stored on every frame that gets this far, even during the cooldown, so a blow in that time
    // is dropped and not reported late.
    lastVelocity_ = velocity;
    hasLast_ = true;
}

}  // namespace mobtown
