/*
 * Reads the saved balance, works out the new one and passes both to Write, which alone here stores
 * it, notes a gain for the screen and logs the change.
 */
#include "core/coins.h"

#include <limits>
#include <string>

#include "core/saved_keys.h"
#include "platform/core/engine.h"

namespace mobtown {
namespace {

void Write(Engine& engine, std::int32_t before, std::int32_t after, std::string_view cause) {
    // An unchanged balance stores and logs nothing, as when AddCoins finds it already at the top.
    if (after == before) return;
    engine.prefs().SetInt(keys::TotalCash, after);
    const std::int64_t change = std::int64_t{after} - before;
    if (change > 0) {
        CoinGains& gains = engine.GetSystem<CoinGains>();
        gains.at = engine.realTime;
        gains.amount = static_cast<std::int32_t>(change);
    }
    engine.log().Info("Coins " + std::string(change > 0 ? "+" : "") + std::to_string(change) +
                      " (" + std::string(cause) + "): " + std::to_string(after));
}

}  // namespace

void AddCoins(Engine& engine, std::int32_t amount, std::string_view cause) {
    const std::int32_t cash = engine.prefs().GetInt(keys::TotalCash, 0);
    constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
    // Subtracting from kMost keeps the test itself from overflowing: adding 1000 to 2147483000,
    // which is above 2147482647, gives kMost.
    Write(engine, cash, cash > kMost - amount ? kMost : cash + amount, cause);
}

bool SpendCoins(Engine& engine, std::int32_t amount, std::string_view cause) {
    const std::int32_t cash = engine.prefs().GetInt(keys::TotalCash, 0);
    // A balance equal to the amount passes: 500 of 500 leaves 0.
    if (cash < amount) return false;
    Write(engine, cash, cash - amount, cause);
    return true;
}

void WriteCoins(Engine& engine, std::int32_t total, std::string_view cause) {
    Write(engine, engine.prefs().GetInt(keys::TotalCash, 0), total, cause);
}

}  // namespace mobtown
