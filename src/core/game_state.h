#pragma once
// What the game carries from scene to scene within one run: the level and vehicle the
// menu chose, the device's memory tier, the ad switches read from the remote values and
// the kind of the pending rewarded ad. Each engine holds its own, fresh when it starts
// (`engine.state<GameState>()`); the controllers that own a value describe it under
// their own names (`LevelSelection.LevelNo`, `CallAds.AllAds`...).
#include <span>
#include <string_view>

#include "platform/core/engine.h"

namespace mobtown {

// The ad switches, each named exactly as the remote configuration key it is read from:
// AllAds, the master switch, then one per placement. The switches, their keys and their
// descriptions are all written from this one list.
#define MOBTOWN_AD_SWITCHES(SWITCH) \
    SWITCH(AllAds)                  \
    SWITCH(Topleft)                 \
    SWITCH(TopRight)                \
    SWITCH(Rectangle)               \
    SWITCH(Splash_Int)              \
    SWITCH(reward_Scene_1)          \
    SWITCH(reward_Scene_2)          \
    SWITCH(home)                    \
    SWITCH(next)                    \
    SWITCH(complete)                \
    SWITCH(failed)                  \
    SWITCH(pause)                   \
    SWITCH(decline)                 \
    SWITCH(profile_Inter_1)         \
    SWITCH(profile_Inter_2)         \
    SWITCH(claim_Inter)             \
    SWITCH(setting_Inter_1)         \
    SWITCH(setting_Inter_2)         \
    SWITCH(garage_Inter)            \
    SWITCH(modeBack_Inter)          \
    SWITCH(level_Inter)

struct GameState {
    // The chosen level's index (LevelSelection); a level won moves it on.
    int LevelNo = 0;
    // The chosen vehicle's index (VehicleSelectionN).
    int _index = 0;
    // The device memory tier (Splash): 0 below 2050 MB, 1 up to 4999 MB, 2 from 5000 MB.
    int MemorySize = 0;
    // How far the ads' start-up came (CallAds): defaults registered, fetched values
    // activated.
    bool isRemoteConfig = false;
    bool dataFetched = false;
    // The ad switches (CallAds): false until a fetch succeeds.
#define MOBTOWN_DECLARE_AD_SWITCH(name) bool name = false;
    MOBTOWN_AD_SWITCHES(MOBTOWN_DECLARE_AD_SWITCH)
#undef MOBTOWN_DECLARE_AD_SWITCH
    // The kind of the rewarded ad asked for last (AdmobAdManager, ads/reward_grants.h).
    int Reward = 0;
};

inline GameState& GameOf(Engine& engine) {
    return engine.state<GameState>();
}

// In a `Describe`: a field of the game's state, read and set by the runner under the
// member's own name as a class-level field of the described class.
#define MOBTOWN_GAME_FIELD(d, member) \
    (d).RunField(#member, [](::mobtown::Engine& e) -> auto& { return ::mobtown::GameOf(e).member; })

struct AdSwitch {
    const char* key;  // the remote configuration key, the switch's own name
    bool GameState::*value;
};
// Every ad switch, AllAds first.
std::span<const AdSwitch> AdSwitches();
// Whether `key` is one of the remote keys the switches are read from.
bool IsAdSwitch(std::string_view key);

}  // namespace mobtown
