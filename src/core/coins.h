#pragma once
// The player's coins, the integer under "TotalCash" (0 when absent).
#include <cstdint>

namespace mobtown {

// Adds `amount` (0 or more) coins; a saved total near the top of the range stays at the
// top instead of wrapping.
void AddCoins(std::int32_t amount);

}  // namespace mobtown
