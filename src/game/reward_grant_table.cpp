// Which controller operation each kind of rewarded ad grants, called on the run's live
// controller. A grant says whether its receiver was there.
#include "game/reward_grant_table.h"

#include "ads/reward_grants.h"
#include "level/animations_handler.h"
#include "level/game_manager.h"
#include "menu/vehicle_selection_n.h"
#include "platform/core/live.h"

namespace mobtown {

// No lambda captures anything: each receives the engine when the reward is granted and looks up
// the live controller then, so a grant reaches the controller of the current scene, not one from
// registration time. The result of Call is passed back to whoever runs the grant.
void RegisterRewardGrants() {
    RewardGrants::Set(reward_kind::UnlockVehicle, [](Engine& engine) {
        return Live<VehicleSelectionN>(engine).Call(&VehicleSelectionN::rewardUnlock);
    });
    // Calls the same method that the skip button falls back to when no ad is requested, so both
    // ways end the intro alike.
    RewardGrants::Set(reward_kind::SkipIntro, [](Engine& engine) {
        return Live<AnimationsHandler>(engine).Call(&AnimationsHandler::SkipFnCall);
    });
    RewardGrants::Set(reward_kind::PayTax, [](Engine& engine) {
        return Live<GameManager>(engine).Call(&GameManager::PayTaxAdFnCall);
    });
    RewardGrants::Set(reward_kind::SkipLevel, [](Engine& engine) {
        return Live<GameManager>(engine).Call(&GameManager::SkipLevelCallFn);
    });
    // The two speed kinds share one operation and differ only in its argument: 0 for Speed2x, 1
    // for Speed3x.
    RewardGrants::Set(reward_kind::Speed2x, [](Engine& engine) {
        return Live<GameManager>(engine).Call(&GameManager::ChangeSpeedFns, 0);
    });
    RewardGrants::Set(reward_kind::Speed3x, [](Engine& engine) {
        return Live<GameManager>(engine).Call(&GameManager::ChangeSpeedFns, 1);
    });
    RewardGrants::Set(reward_kind::Complete1, [](Engine& engine) {
        return Live<GameManager>(engine).Call(&GameManager::Complete_1_Reward);
    });
    RewardGrants::Set(reward_kind::Complete2, [](Engine& engine) {
        return Live<GameManager>(engine).Call(&GameManager::Complete_2_Reward);
    });
    RewardGrants::Set(reward_kind::Complete3, [](Engine& engine) {
        return Live<GameManager>(engine).Call(&GameManager::Complete_3_Reward);
    });
}

}  // namespace mobtown
