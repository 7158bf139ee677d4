#include "platform/kits/tap_sound.h"

#include "platform/core/describe.h"
#include "platform/ui/ui.h"

namespace mobtown {

MOBTOWN_TYPE(TapSound)

void TapSound::Describe(Describer<TapSound>& d) {
    MOBTOWN_FIELD(d, tap);
}

// However the run ends, the hook never outlives the sound it plays.
TapSound::~TapSound() {
    Button::SoundTaps(this, {});
}

void TapSound::OnEnable() {
    Button::SoundTaps(this, [this] { tap.Call(&AudioSource::Play); });
}

void TapSound::OnDisable() {
    Button::SoundTaps(this, {});
}

}  // namespace mobtown
