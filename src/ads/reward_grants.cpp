#include "ads/reward_grants.h"

#include <array>
#include <string>
#include <utility>

#include "platform/core/log.h"

namespace mobtown {

namespace {
constexpr int kControllerKinds = reward_kind::Coins100;  // kinds 0..8 belong to controllers

std::array<RewardGrants::Grant, kControllerKinds>& Grants() {
    static std::array<RewardGrants::Grant, kControllerKinds> grants;
    return grants;
}

bool IsControllerKind(int rewardKind) {
    return rewardKind >= 0 && rewardKind < kControllerKinds;
}
}  // namespace

bool RewardGrants::Set(int rewardKind, Grant grant) {
    if (!IsControllerKind(rewardKind)) {
        LogRunningError("RewardGrants: no controller grants reward kind " +
                        std::to_string(rewardKind));
        return false;
    }
    Grants()[rewardKind] = std::move(grant);
    return true;
}

RewardGrants::Grant RewardGrants::Take(int rewardKind) {
    if (!IsControllerKind(rewardKind)) return nullptr;
    return std::exchange(Grants()[rewardKind], nullptr);
}

bool RewardGrants::Run(int rewardKind) {
    if (!IsControllerKind(rewardKind)) {
        LogRunningInfo("Reward " + std::to_string(rewardKind) + " grants nothing");
        return false;
    }
    // A copy: the grant may replace the registrations while it runs.
    Grant grant = Grants()[rewardKind];
    if (!grant) {
        LogRunningInfo("Reward " + std::to_string(rewardKind) + " dropped: nothing grants it");
        return false;
    }
    if (!grant()) {
        LogRunningInfo("Reward " + std::to_string(rewardKind) + " dropped: its receiver is gone");
        return false;
    }
    return true;
}

}  // namespace mobtown
