// Which controller operation each kind of rewarded ad grants, called through the
// controller's class-level instance. A grant says whether its receiver was there.
#include "ads/reward_grant_table.h"

#include "ads/reward_grants.h"
#include "level/animations_handler.h"
#include "level/game_manager.h"

namespace mobtown {
namespace {

bool GrantSpeedProfile(int profile) {
    GameManager* manager = GameManager::Manager.get();
    if (manager) manager->ChangeSpeedFns(profile);
    return manager != nullptr;
}

bool GrantSkipIntro() {
    AnimationsHandler* director = AnimationsHandler::Instance.get();
    if (director) director->SkipFnCall();
    return director != nullptr;
}

}  // namespace

void RegisterRewardGrants() {
    RewardGrants::Set(reward_kind::SkipIntro, GrantSkipIntro);
    RewardGrants::Set(reward_kind::Speed2x, [] { return GrantSpeedProfile(0); });
    RewardGrants::Set(reward_kind::Speed3x, [] { return GrantSpeedProfile(1); });
}

}  // namespace mobtown
