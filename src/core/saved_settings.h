#pragma once
// How the saved settings read back, the same in the menu and in a level.
#include "core/saved_keys.h"
#include "platform/device/prefs_store.h"
#include "platform/kits/vehicle.h"

namespace mobtown {

// The vehicle kit's mobile control mode for each saved "Control" index: 0 steering
// wheel, 1 on-screen touch buttons, 2 tilt.
inline constexpr int kControlSchemes = 3;
inline constexpr int kControlModes[kControlSchemes] = {
    MobileControl::SteeringWheel, MobileControl::TouchButtons, MobileControl::Tilt};

// "Music" or "Sound": only an absent key means full volume; a saved 0.0 is silence.
inline float SavedVolume(const PrefsStore& prefs, const char* key) {
    return prefs.HasKey(key) ? prefs.GetFloat(key, 1.0f) : 1.0f;
}

}  // namespace mobtown
