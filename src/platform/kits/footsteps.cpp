/*
 * Works out ground speed from the distance moved since the last frame, then starts, stops and
 * repitches the step clip to match.
 */
#include "platform/kits/footsteps.h"

#include <algorithm>
#include <cmath>

#include "platform/core/describe.h"
#include "platform/core/engine.h"

namespace mobtown {
namespace {
constexpr float kStill = 0.6f;  // m/s below which nobody is walking
}

MOBTOWN_TYPE(Footsteps)

void Footsteps::Describe(Describer<Footsteps>& d) {
    MOBTOWN_FIELD(d, steps);
    MOBTOWN_FIELD(d, walkSpeed);
}

void Footsteps::OnDisable() {
    steps.Call(&AudioSource::Stop);
    // A move made while disabled would otherwise count as one frame's speed.
    hasLast_ = false;
}

void Footsteps::Update() {
    const Vec3 here = gameObject()->position();
    const float dt = Time::deltaTime();
    float speed = 0;
    if (hasLast_ && dt > 0)
        speed = std::hypot(here.x - last_.x, here.z - last_.z) / dt;
    last_ = here;
    hasLast_ = true;
    steps.With([&](AudioSource& s) {
        if (speed < kStill) {
            if (s.isPlaying()) s.Stop();
            return;
        }
        // With walkSpeed 4, 6 m/s gives pitch 1.5, while 8 m/s gives 2, held to 1.6.
        s.pitch = std::clamp(speed / std::max(walkSpeed, 0.1f), 0.7f, 1.6f);
        if (!s.isPlaying()) s.Play();
    });
}

}  // namespace mobtown
