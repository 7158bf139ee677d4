/*
 * Expands the header's switch list into one static table of key and member pointer; both functions
 * read that table, so they cannot disagree about the keys.
 */
#include "core/game_state.h"

namespace mobtown {

namespace {
constexpr AdSwitch kSwitches[] = {
#define MOBTOWN_AD_SWITCH_ENTRY(name) {#name, &GameState::name},
    MOBTOWN_AD_SWITCHES(MOBTOWN_AD_SWITCH_ENTRY)
#undef MOBTOWN_AD_SWITCH_ENTRY
};
}  // namespace

std::span<const AdSwitch> AdSwitches() {
    return kSwitches;
}

bool IsAdSwitch(std::string_view key) {
    for (const AdSwitch& s : kSwitches)
        if (key == s.key) return true;
    return false;
}

}  // namespace mobtown
