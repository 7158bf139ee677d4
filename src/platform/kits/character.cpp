/*
 * Moves a character on foot, has a camera rig follow a target, and drives two small screen
 * displays, a hit flash and a health bar. OnFootControls passes the held move and fire to the
 * engine's input, and CharacterMovement reads its stick from that same input in its fixed step.
 * The rig works in LateUpdate on unscaled time, so scaling game time does not change its pace.
 */
#include "platform/kits/character.h"

#include <algorithm>
#include <cmath>

#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "platform/device/input.h"
#include "platform/kits/ground_plane.h"
#include "platform/kits/play_hold.h"
#include "platform/ui/ui.h"

namespace mobtown {
namespace {

constexpr float kRunPush = 0.7f;       // of the stick, from where the character runs
constexpr float kStandingPush = 0.05f;  // a stick this close to the middle is let go
constexpr float kRigFollowRate = 10;
constexpr float kRigTurnRate = 3;
constexpr float kFacedAwayDegrees = 2;

}  // namespace

MOBTOWN_TYPE(CameraController)

void CameraController::Describe(Describer<CameraController>& d) {
    MOBTOWN_FIELD(d, autoRecenterDelay);
    MOBTOWN_FIELD(d, target);
}

void CameraController::LateUpdate() {
    const GameObject* followed = target.get();
    if (!followed || !followed->activeInHierarchy()) return;
    GameObject* rig = gameObject();
    const float dt = Time::unscaledDeltaTime();
    const Vec3 at = rig->position();
    rig->SetPosition(at + (followed->position() - at) * ground::Ease(kRigFollowRate, dt));
    const float yaw = ground::Yaw(*rig);
    const float away = ground::DeltaAngle(yaw, ground::Yaw(*followed));
    // The wait grows only while the rig is more than 2 degrees off and restarts at 0 once it is
    // within that. With a positive delay, turning therefore stops just short of exact alignment.
    facedAway_ = std::fabs(away) > kFacedAwayDegrees ? facedAway_ + dt : 0;
    if (facedAway_ >= autoRecenterDelay)
        rig->SetRotation(Quat::FromEuler({0, yaw + away * ground::Ease(kRigTurnRate, dt), 0}));
}

MOBTOWN_TYPE(CharacterMovement)

void CharacterMovement::Describe(Describer<CharacterMovement>& d) {
    MOBTOWN_FIELD(d, walkSpeed);
    MOBTOWN_FIELD(d, runSpeed);
    MOBTOWN_FIELD(d, turnSpeed);
    MOBTOWN_FIELD(d, view);
}

void CharacterMovement::OnEnable() {
    gameObject()->engine().GetSystem<PhysicsWorld>().AddDriver(*this, *this);
}

void CharacterMovement::OnDisable() {
    gameObject()->engine().GetSystem<PhysicsWorld>().RemoveDriver(*this);
}

void CharacterMovement::FixedStep(float dt) {
    Rigidbody* body = GetComponent<Rigidbody>();
    if (!body || body->isKinematic) return;
    // A held level reads as a centred stick, which takes the stop branch below, so the character
    // does not keep its last velocity.
    const Vec2 stick = LevelHeld(*this) ? Vec2{} : engine().input().move();
    const float push = std::hypot(stick.x, stick.y);
    if (push < kStandingPush) {
        body->SetVelocity({});
        return;
    }
    const GameObject* seenFrom = view.get();
    const float viewYaw = seenFrom ? ground::Yaw(*seenFrom) : 0.0f;
    // Dividing by push leaves only the direction, so the speed is decided separately below. The
    // early return for a small push keeps the divisor away from zero.
    const Vec2 way =
        (ground::RightOf(viewYaw) * stick.x + ground::Along(viewYaw) * stick.y) * (1 / push);
    // Walking scales with the stick: a push of 0.35 gives half of walkSpeed, and 0.7 gives all of
    // it. Anything beyond jumps straight to runSpeed.
    const float speed = push > kRunPush ? runSpeed : walkSpeed * push / kRunPush;
    body->SetVelocity({way.x * speed, 0, way.y * speed});
    GameObject* self = gameObject();
    const float yaw = ground::Yaw(*self);
    // Limits the turn per step: a turnSpeed of 360 with a dt of 0.02 allows 7.2 degrees. The
    // velocity is already set to the full new direction, so the character may move sideways while
    // it comes round.
    const float turn = std::clamp(ground::DeltaAngle(yaw, std::atan2(way.x, way.y) *
                                                               ground::kDegreesPerRadian),
                                  -turnSpeed * dt, turnSpeed * dt);
    self->SetRotation(Quat::AxisAngle({0, 1, 0}, turn) * self->rotation());
}

MOBTOWN_TYPE(OnFootControls)

void OnFootControls::Describe(Describer<OnFootControls>&) {}

void OnFootControls::Update() {
    if (!ShownOnScreen(*this)) {
        OnDisable();
        return;
    }
    const Hands hands = engine().input().Held();
    engine().input().GiveMove(hands.move, hands.fire);
    giving_ = true;
}

void OnFootControls::OnDisable() {
    // Only a control that has given a move takes it back, and only once. Update comes here every
    // frame while hidden, and without this check it would keep overwriting the input with an empty
    // move.
    if (!giving_) return;
    giving_ = false;
    engine().input().GiveMove({}, false);
}

MOBTOWN_TYPE(HitMarker)

void HitMarker::Describe(Describer<HitMarker>& d) {
    MOBTOWN_FIELD(d, flashTime);
    d.ReadOnly("showing", [](const HitMarker& h) { return h.showing(); });
    MOBTOWN_OP(d, Flash);
}

void HitMarker::Awake() {
    Show(false);
}

void HitMarker::Flash() {
    if (!isActiveAndEnabled()) return;
    target_.reset();
    // A new flash restarts the time and does not add to what is left.
    left_ = flashTime;
    Show(showing());
}

void HitMarker::FlashOn(GameObject& hit) {
    Flash();
    // Set after Flash, which clears the target; the check is repeated because Flash does nothing
    // on an inactive marker.
    if (isActiveAndEnabled()) target_ = &hit;
}

void HitMarker::Update() {
    if (!showing()) return;
    left_ -= Time::deltaTime();
    // The second check catches the frame in which the time runs out, so the image is switched off
    // once.
    if (!showing()) Show(false);
}

void HitMarker::OnDisable() {
    left_ = 0;
    Show(false);
}

void HitMarker::Show(bool on) {
    // Switches the Image and not the whole object, so the marker's own Update can go on counting.
    if (auto* image = GetComponent<Image>()) image->SetEnabled(on);
}

MOBTOWN_TYPE(HealthBar)

void HealthBar::Describe(Describer<HealthBar>& d) {
    MOBTOWN_FIELD(d, health);
}

void HealthBar::Show() {
    const Health* shown = health.get();
    Image* bar = GetComponent<Image>();
    if (!shown || !bar) return;
    // A maxHealth of 0 shows an empty bar and avoids the division; the clamp keeps health above
    // the maximum at a full bar.
    const float share = shown->maxHealth > 0 ? shown->currentHealth / shown->maxHealth : 0;
    bar->fillAmount = std::clamp(share, 0.0f, 1.0f);
}

}  // namespace mobtown
