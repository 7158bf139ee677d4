#pragma once
// What a watched rewarded ad grants. A screen writes its RewardKind into the run's
// Reward (core/game_state.h) before asking for the ad; when the ad has paid out, the
// manager runs the grant registered for the kind that Reward holds then.
//
// Every grant is set at start-up from one table, game/reward_grant_table.cpp.
//
// 100 coins (kind 9) are paid by the ad manager itself; every other value grants nothing.
#include <functional>

namespace mobtown {

namespace reward_kind {
inline constexpr int UnlockVehicle = 0;  // VehicleSelectionN::Instance->rewardUnlock()
inline constexpr int SkipIntro = 1;      // AnimationsHandler::Instance->SkipFnCall()
inline constexpr int PayTax = 2;         // GameManager::Manager->PayTaxAdFnCall()
inline constexpr int SkipLevel = 3;      // GameManager::Manager->SkipLevelCallFn()
inline constexpr int Speed2x = 4;        // GameManager::Manager->ChangeSpeedFns(0)
inline constexpr int Speed3x = 5;        // GameManager::Manager->ChangeSpeedFns(1)
inline constexpr int Complete1 = 6;      // GameManager::Manager->Complete_1_Reward()
inline constexpr int Complete2 = 7;      // GameManager::Manager->Complete_2_Reward()
inline constexpr int Complete3 = 8;      // GameManager::Manager->Complete_3_Reward()
inline constexpr int Coins100 = 9;       // the ad manager: "TotalCash" + 100
}  // namespace reward_kind

class RewardGrants {
  public:
    // Returns true when the receiver took the reward, false when it no longer exists
    // (its scene was left before the reward arrived).
    using Grant = std::function<bool()>;

    RewardGrants() = delete;

    // Registers the grant of a controller's kind (0..8) and returns true. Any other kind
    // is refused with an error line and returns false.
    static bool Set(int rewardKind, Grant grant);
    // Takes the grant of `rewardKind` back out (tests restore what they replaced).
    static Grant Take(int rewardKind);
    // Runs the grant of `rewardKind`: true when a receiver took it. A kind without a
    // registered grant, one whose receiver is gone, and any value outside 0..8 are
    // dropped with an info line.
    static bool Run(int rewardKind);
};

}  // namespace mobtown
