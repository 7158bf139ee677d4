#include "level/player.h"

#include "level/game_manager.h"

namespace mobtown {

Ref<Player> Player::Instance;

MOBTOWN_TYPE(Player)

void Player::Describe(Describer<Player>& d) {
    d.Instance("Instance", &Player::Instance);
    d.Field("Gm", &Player::Gm);
    d.Field("CameraPos", &Player::CameraPos);
    d.Field("CanDetectTriggers", &Player::CanDetectTriggers);
}

void Player::Awake() {
    Instance = this;
}

}  // namespace mobtown
