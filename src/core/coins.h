#pragma once
// The player's coins, the integer under "TotalCash" (0 when absent). Every change goes
// through here and is logged with its cause ("Coins +1000 (level complete): 1500"), so a
// change that the log does not explain is a fault.
#include <cstdint>
#include <string_view>

#include "platform/core/engine.h"

namespace mobtown {

// The last time coins came in, for the screen to throw a burst of them: the run's real
// time (below 0 before any) and how many. The game never reads it.
class CoinGains : public System {
  public:
    explicit CoinGains(Engine&) {}
    double at = -1;
    std::int32_t amount = 0;
    // When the screen first showed the burst: a gain behind a full-screen ad bursts once
    // the ad has gone.
    double shownFrom = -1;
};

// The coins of `engine`'s run.
// Adds `amount` (0 or more) coins; a saved total near the top of the range stays at the
// top instead of wrapping.
void AddCoins(Engine& engine, std::int32_t amount, std::string_view cause);
// Takes `amount` coins when the balance holds them; false, and nothing taken, otherwise.
bool SpendCoins(Engine& engine, std::int32_t amount, std::string_view cause);
// Writes the balance a screen kept a working copy of (the fortune wheel's).
void WriteCoins(Engine& engine, std::int32_t total, std::string_view cause);

}  // namespace mobtown
