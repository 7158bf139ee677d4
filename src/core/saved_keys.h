#pragma once
// Every key the game keeps in the save store, in one place. Indexed keys are a prefix
// followed by the 0-based index in decimal ("UnlockLevel" + 0 -> "UnlockLevel0").
#include <string>

namespace mobtown::keys {

// Progress.
inline constexpr const char* TotalCash = "TotalCash";
inline constexpr const char* UnlockLevelPrefix = "UnlockLevel";
inline constexpr const char* VehiclePrefix = "Vehicle";
inline constexpr const char* Complete_2_Reward = "Complete_2_Reward";

// Settings.
inline constexpr const char* Control = "Control";
inline constexpr const char* Graphics = "Graphics";
inline constexpr const char* Music = "Music";
inline constexpr const char* Sound = "Sound";
inline constexpr const char* Quality = "Quality";

// Consent and profile.
inline constexpr const char* PPCheck = "PPCheck";
inline constexpr const char* ProfileCheck = "ProfileCheck";
inline constexpr const char* ProfileHasName = "ProfileHasName";
inline constexpr const char* Name = "Name";
inline constexpr const char* Age = "Age";
inline constexpr const char* Gender = "Gender";
inline constexpr const char* Country = "Country";
inline constexpr const char* Character = "Character";

// Fortune-wheel clock.
inline constexpr const char* FIRST_SPIN_KEY = "FIRST_SPIN_KEY";
inline constexpr const char* TIMER_KEY = "TIMER_KEY";
// The resting position (0 to 11) of a spin paid for and not yet claimed; -1 once claimed.
inline constexpr const char* WHEEL_SPIN_KEY = "WHEEL_SPIN_KEY";

// Written by the ad manager's reset, read by nothing.
inline constexpr const char* PayTax = "PayTax";
inline constexpr const char* LevelSkip = "LevelSkip";
inline constexpr const char* UnlockCar = "UnlockCar";
inline constexpr const char* SkipAnimation = "SkipAnimation";

inline std::string UnlockLevel(int level) {
    return UnlockLevelPrefix + std::to_string(level);
}
inline std::string Vehicle(int vehicle) {
    return VehiclePrefix + std::to_string(vehicle);
}

}  // namespace mobtown::keys
