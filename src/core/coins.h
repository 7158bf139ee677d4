#pragma once
// The player's coins, the integer under "TotalCash" (0 when absent). Every change goes
// through here and is logged with its cause ("Coins +1000 (level complete): 1500"), so a
// change that the log does not explain is a fault.
#include <cstdint>
#include <string_view>

namespace mobtown {

class Engine;

// The coins of `engine`'s run.
// Adds `amount` (0 or more) coins; a saved total near the top of the range stays at the
// top instead of wrapping.
void AddCoins(Engine& engine, std::int32_t amount, std::string_view cause);
// Takes `amount` coins when the balance holds them; false, and nothing taken, otherwise.
bool SpendCoins(Engine& engine, std::int32_t amount, std::string_view cause);
// Writes the balance a screen kept a working copy of (the fortune wheel's).
void WriteCoins(Engine& engine, std::int32_t total, std::string_view cause);

}  // namespace mobtown
