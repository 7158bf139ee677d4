/*
 * Keeps the player's coin total in the preferences store, where each change goes through one
 * helper that saves and logs it.
 */
#include "core/coins.h"

#include <limits>
#include <string>

#include "core/saved_keys.h"
#include "platform/core/log.h"
#include "platform/device/prefs_store.h"

namespace mobtown {
namespace {

void Write(std::int32_t before, std::int32_t after, std::string_view cause) {
    // An unchanged total is neither saved nor logged.
    if (after == before) return;
    PrefsStore::SetInt(keys::TotalCash, after);
    // Widened first, since the difference of two 32-bit totals may not fit in 32 bits.
    const std::int64_t change = std::int64_t{after} - before;
    Log::Info("Coins " + std::string(change > 0 ? "+" : "") + std::to_string(change) + " (" +
              std::string(cause) + "): " + std::to_string(after));
}

}  // namespace

void AddCoins(std::int32_t amount, std::string_view cause) {
    const std::int32_t cash = PrefsStore::GetInt(keys::TotalCash, 0);
    constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
    // Comparing with the room left avoids overflowing the sum: 10 below the maximum, adding 25
    // stops at the maximum.
    Write(cash, cash > kMost - amount ? kMost : cash + amount, cause);
}

bool SpendCoins(std::int32_t amount, std::string_view cause) {
    const std::int32_t cash = PrefsStore::GetInt(keys::TotalCash, 0);
    if (cash < amount) return false;
    Write(cash, cash - amount, cause);
    return true;
}

void WriteCoins(std::int32_t total, std::string_view cause) {
    Write(PrefsStore::GetInt(keys::TotalCash, 0), total, cause);
}

}  // namespace mobtown
