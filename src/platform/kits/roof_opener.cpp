/*
 * Counts the character's colliders as they enter and leave the trigger: the first one in switches
 * the roof off, the last one out switches it on again.
 */
#include "platform/kits/roof_opener.h"

#include "platform/core/describe.h"
#include "platform/kits/character.h"
#include "platform/physics/physics.h"

namespace mobtown {
namespace {

// Only the player's character lifts the roof: enemies and traffic leave it on.
bool IsCharacter(Collider& other) {
    // The movement component may sit on the collider's own object or on that of its rigidbody.
    if (other.gameObject()->GetComponent<CharacterMovement>()) return true;
    const Rigidbody* body = other.attachedRigidbody();
    return body && body->gameObject()->GetComponent<CharacterMovement>();
}

}  // namespace

MOBTOWN_TYPE(RoofOpener)

void RoofOpener::Describe(Describer<RoofOpener>& d) {
    MOBTOWN_FIELD(d, roof);
}

void RoofOpener::OnTriggerEnter(Collider& other) {
    if (!IsCharacter(other)) return;
    if (++inside_ == 1)
        if (GameObject* top = roof.get()) top->SetActive(false);
}

void RoofOpener::OnTriggerExit(Collider& other) {
    // An exit without a counted entry is ignored, so the count cannot go negative.
    if (!IsCharacter(other) || inside_ == 0) return;
    if (--inside_ == 0)
        if (GameObject* top = roof.get()) top->SetActive(true);
}

}  // namespace mobtown
