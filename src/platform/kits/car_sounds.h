#pragma once
// What a car sounds like, from what it does: the engine loop revs with speed and throttle
// while the engine runs, the tyres squeal while the car slides sideways, and a sudden
// change of speed that no pedal gives is a crash, a knock or a hard crash by how sudden.
// It sits beside the car's CarController and Rigidbody; the sources are scene data.
#include "platform/audio/audio.h"
#include "platform/core/object.h"
#include "platform/core/ref.h"

namespace mobtown {

class CarSounds : public Script {
    MOBTOWN_COMPONENT(CarSounds, Script)
  public:
    void Update() override;
    void OnDisable() override;

    Ref<AudioSource> engine;      // a looping clip at idle pitch
    Ref<AudioSource> skid;        // a looping squeal
    Ref<AudioSource> crashLight;  // a knock
    Ref<AudioSource> crashHeavy;
    float lightImpact = 2.5f;  // m/s of sudden speed change that is a knock
    float heavyImpact = 7;     // and a hard crash

    // The engine's pitch at `speedShare` of the top speed and `throttle` (-1..1): idle at
    // 0.7, past twice that at the top, a little more under load.
    static float EnginePitch(float speedShare, float throttle);

    // The last blow the car took: the run's time (below 0 before any) and the sudden change
    // of speed in m/s, for the picture to shake and throw sparks by.
    double crashedAt() const { return crashedAt_; }
    float crashBlow() const { return crashBlow_; }

  private:
    Vec3 lastVelocity_;
    bool hasLast_ = false;
    float crashCooldown_ = 0;
    double crashedAt_ = -1;
    float crashBlow_ = 0;
};

}  // namespace mobtown
