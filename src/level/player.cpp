#include "level/player.h"

#include "level/game_manager.h"
#include "platform/core/describe.h"

namespace mobtown {

Ref<Player> Player::Instance;

MOBTOWN_TYPE(Player)

void Player::Describe(Describer<Player>& d) {
    MOBTOWN_INSTANCE(d, Instance);
    MOBTOWN_FIELD(d, Gm);
    MOBTOWN_FIELD(d, CameraPos);
    MOBTOWN_FIELD(d, CanDetectTriggers);
}

void Player::Awake() {
    Instance = this;
}

}  // namespace mobtown
