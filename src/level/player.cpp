/*
 * Reacts to tagged trigger volumes the on-foot character enters or leaves: two tags act on the
 * level controller through `Gm`, while the jail gate is switched on the touched object itself.
 * Awake registers the character as the live instance, which is how the car's end-of-drive sequence
 * finds `CameraPos`.
 */
#include "level/player.h"

#include "level/game_manager.h"
#include "level/scene_switches.h"
#include "platform/core/describe.h"
#include "platform/core/live.h"
#include "platform/physics/physics.h"
#include "platform/ui/animator.h"

namespace mobtown {

namespace {
constexpr const char* kFailTag = "Fail";
constexpr const char* kCarEnterRingTag = "CarEnterRing";
constexpr const char* kJailGateTag = "JailGate";
}  // namespace

MOBTOWN_TYPE(Player)

void Player::Describe(Describer<Player>& d) {
    MOBTOWN_INSTANCE(d, Instance);
    MOBTOWN_FIELD(d, Gm);
    MOBTOWN_FIELD(d, CameraPos);
    MOBTOWN_FIELD(d, CanDetectTriggers);
}

void Player::Awake() {
    Live<Player>(engine()) = this;
}

void Player::OnTriggerEnter(Collider& other) {
    // The flag is read only at the moment of entry. It starts false, so a volume entered before it
    // is set has no effect, and setting it later does not make up for that contact.
    if (other.CompareTag(kFailTag) && CanDetectTriggers) Gm.Call(&GameManager::FailFn);
    if (other.CompareTag(kCarEnterRingTag))
        Gm.With([](GameManager& gm) { SetShown(gm.CarEnterButton, true); });
    if (other.CompareTag(kJailGateTag)) {
        // The gate opens once: without its collider it cannot be met again.
        GameObject* gate = other.gameObject();
        if (auto* box = gate->GetComponent<Collider>()) box->SetEnabled(false);
        if (auto* animator = gate->GetComponent<Animator>()) animator->SetEnabled(true);
    }
}

void Player::OnTriggerExit(Collider& other) {
    if (other.CompareTag(kCarEnterRingTag))
        Gm.With([](GameManager& gm) { SetShown(gm.CarEnterButton, false); });
}

}  // namespace mobtown
