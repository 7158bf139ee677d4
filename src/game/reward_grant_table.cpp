// Which controller operation each kind of rewarded ad grants, called through the
// controller's class-level instance. A grant says whether its receiver was there.
#include "game/reward_grant_table.h"

#include "ads/reward_grants.h"
#include "level/animations_handler.h"
#include "level/game_manager.h"
#include "menu/vehicle_selection_n.h"

namespace mobtown {

void RegisterRewardGrants() {
    RewardGrants::Set(reward_kind::UnlockVehicle, [] {
        return VehicleSelectionN::Instance.Call(&VehicleSelectionN::rewardUnlock);
    });
    RewardGrants::Set(reward_kind::SkipIntro, [] {
        return AnimationsHandler::Instance.Call(&AnimationsHandler::SkipFnCall);
    });
    RewardGrants::Set(reward_kind::PayTax,
                      [] { return GameManager::Manager.Call(&GameManager::PayTaxAdFnCall); });
    RewardGrants::Set(reward_kind::SkipLevel,
                      [] { return GameManager::Manager.Call(&GameManager::SkipLevelCallFn); });
    RewardGrants::Set(reward_kind::Speed2x,
                      [] { return GameManager::Manager.Call(&GameManager::ChangeSpeedFns, 0); });
    RewardGrants::Set(reward_kind::Speed3x,
                      [] { return GameManager::Manager.Call(&GameManager::ChangeSpeedFns, 1); });
    RewardGrants::Set(reward_kind::Complete1,
                      [] { return GameManager::Manager.Call(&GameManager::Complete_1_Reward); });
    RewardGrants::Set(reward_kind::Complete2,
                      [] { return GameManager::Manager.Call(&GameManager::Complete_2_Reward); });
    RewardGrants::Set(reward_kind::Complete3,
                      [] { return GameManager::Manager.Call(&GameManager::Complete_3_Reward); });
}

}  // namespace mobtown
