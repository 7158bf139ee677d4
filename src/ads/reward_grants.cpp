/*
 * Keeps a table of grant functions indexed by reward kind, one for the game and a copy for each
 * run. Set fills the game's table, Replace changes a run's copy, and Run looks only at the copy.
 */
#include "ads/reward_grants.h"

#include <array>
#include <string>
#include <utility>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace mobtown {

namespace {
constexpr int kControllerKinds = reward_kind::Coins100;  // kinds 0..8 belong to controllers
using Table = std::array<RewardGrants::Grant, kControllerKinds>;

// The game's grants, set once at start-up.
Table& GameGrants() {
    // Built on the first call, so Set finds a table however early it is called.
    static Table grants;
    return grants;
}

// One run's grants: the game's, unless the run replaced some.
struct RunGrants {
    // Copied when the run's state is constructed; a Set made after that does not reach this run.
    Table grants = GameGrants();
};

Table& GrantsOf(Engine& engine) {
    return engine.state<RunGrants>().grants;
}

bool IsControllerKind(int rewardKind) {
    // Kind 8 is the last accepted; 9 and negative values are refused, which keeps the array index
    // in bounds.
    return rewardKind >= 0 && rewardKind < kControllerKinds;
}
}  // namespace

bool RewardGrants::Set(int rewardKind, Grant grant) {
    if (!IsControllerKind(rewardKind)) {
        LogRunningError("RewardGrants: no controller grants reward kind " +
                        std::to_string(rewardKind));
        return false;
    }
    GameGrants()[rewardKind] = std::move(grant);
    return true;
}

RewardGrants::Grant RewardGrants::Replace(Engine& engine, int rewardKind, Grant grant) {
    if (!IsControllerKind(rewardKind)) return nullptr;
    // The old grant is moved out to the caller, who can pass it to Replace again to restore it.
    return std::exchange(GrantsOf(engine)[rewardKind], std::move(grant));
}

bool RewardGrants::Run(Engine& engine, int rewardKind) {
    if (!IsControllerKind(rewardKind)) {
        engine.log().Info("Reward " + std::to_string(rewardKind) + " grants nothing");
        return false;
    }
    // A copy: the grant may replace the registrations while it runs.
    Grant grant = GrantsOf(engine)[rewardKind];
    // Calling an empty std::function throws, so a kind nobody registered is dropped here first.
    if (!grant) {
        engine.log().Info("Reward " + std::to_string(rewardKind) + " dropped: nothing grants it");
        return false;
    }
    if (!grant(engine)) {
        engine.log().Info("Reward " + std::to_string(rewardKind) +
                          " dropped: its receiver is gone");
        return false;
    }
    return true;
}

}  // namespace mobtown
