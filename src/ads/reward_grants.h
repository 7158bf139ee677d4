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

class Engine;

namespace reward_kind {
inline constexpr int UnlockVehicle = 0;  // the garage: rewardUnlock()
inline constexpr int SkipIntro = 1;      // the director: SkipFnCall()
inline constexpr int PayTax = 2;         // the level: PayTaxAdFnCall()
inline constexpr int SkipLevel = 3;      // the level: SkipLevelCallFn()
inline constexpr int Speed2x = 4;        // the level: ChangeSpeedFns(0)
inline constexpr int Speed3x = 5;        // the level: ChangeSpeedFns(1)
inline constexpr int Complete1 = 6;      // the level: Complete_1_Reward()
inline constexpr int Complete2 = 7;      // the level: Complete_2_Reward()
inline constexpr int Complete3 = 8;      // the level: Complete_3_Reward()
inline constexpr int Coins100 = 9;       // the ad manager: "TotalCash" + 100
}  // namespace reward_kind

class RewardGrants {
  public:
    // Grants the reward to the live receiver of the run it is given. Returns true when
    // the receiver took the reward, false when it no longer exists (its scene was left
    // before the reward arrived).
    using Grant = std::function<bool(Engine&)>;

    RewardGrants() = delete;

    // Registers the game's grant of a controller's kind (0..8), which every run starts
    // with, and returns true. Any other kind is refused with an error line and returns
    // false.
    static bool Set(int rewardKind, Grant grant);
    // Puts `grant` in place of the grant of `rewardKind` for `engine`'s run only and
    // gives back the one it replaces (empty for a kind outside 0..8).
    static Grant Replace(Engine& engine, int rewardKind, Grant grant);
    // Runs the grant of `rewardKind` in `engine`'s run: true when a receiver took it. A
    // kind without a registered grant, one whose receiver is gone, and any value outside
    // 0..8 are dropped with an info line.
    static bool Run(Engine& engine, int rewardKind);
};

}  // namespace mobtown
