/*
 * Passes each collision of a wheel pin on to the engine's FortuneWheel, which plays the hit clip;
 * when no wheel is found, the strike is silent.
 */
#include "wheel/dot_for_sound.h"

#include "platform/core/describe.h"
#include "platform/core/live.h"
#include "wheel/fortune_wheel.h"

namespace mobtown {

MOBTOWN_TYPE(DotForSound)

void DotForSound::Describe(Describer<DotForSound>& d) {
    MOBTOWN_FIELD(d, pointSprite);
}

void DotForSound::Awake() {
    if (!pointSprite) pointSprite = gameObject()->GetComponent<SpriteRenderer>();
}

void DotForSound::OnCollisionEnter2D(Collider2D&) {
    if (FortuneWheel* wheel = FortuneWheel::Instance(engine())) wheel->PlayHitClip();
}

}  // namespace mobtown
