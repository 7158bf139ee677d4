#pragma once
// The remote configuration keys of the ad switches, spelled out once for the tests, so a
// renamed key in the game or the shipped configuration shows up as a failure.

namespace mobtown::testing_keys {

inline constexpr const char* kSwitchKeys[] = {"AllAds",
                                              "Topleft",
                                              "TopRight",
                                              "Rectangle",
                                              "Splash_Int",
                                              "reward_Scene_1",
                                              "reward_Scene_2",
                                              "home",
                                              "next",
                                              "complete",
                                              "failed",
                                              "pause",
                                              "decline",
                                              "profile_Inter_1",
                                              "profile_Inter_2",
                                              "claim_Inter",
                                              "setting_Inter_1",
                                              "setting_Inter_2",
                                              "garage_Inter",
                                              "modeBack_Inter",
                                              "level_Inter"};

}  // namespace mobtown::testing_keys
