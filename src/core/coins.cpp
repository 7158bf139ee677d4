#include "core/coins.h"

#include <limits>

#include "core/saved_keys.h"
#include "platform/device/prefs_store.h"

namespace mobtown {

void AddCoins(std::int32_t amount) {
    const std::int32_t cash = PrefsStore::GetInt(keys::TotalCash, 0);
    constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
    PrefsStore::SetInt(keys::TotalCash, cash > kMost - amount ? kMost : cash + amount);
}

}  // namespace mobtown
