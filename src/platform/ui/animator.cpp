/*
 * Moves an object through the poses of its current named state. Update adds the frame's time and
 * Apply samples the state at that time, writing the result over a rest pose captured on the first
 * enable. Play switches state and restarts the time, and SetTrigger looks up a transition and goes
 * through Play.
 */
#include "platform/ui/animator.h"

#include "platform/core/describe.h"
#include "platform/core/engine.h"

namespace mobtown {

MOBTOWN_TYPE(AnimatorTransition)

void AnimatorTransition::Describe(Describer<AnimatorTransition>& d) {
    MOBTOWN_FIELD(d, from);
    MOBTOWN_FIELD(d, trigger);
    MOBTOWN_FIELD(d, to);
}

MOBTOWN_TYPE(AnimatorState)

void AnimatorState::Describe(Describer<AnimatorState>& d) {
    MOBTOWN_FIELD(d, name);
    MOBTOWN_FIELD(d, poses);
}

MOBTOWN_TYPE(Animator)

void Animator::Describe(Describer<Animator>& d) {
    d.Field("state", &Animator::state_);
    d.Field("states", &Animator::states_);
    d.Field("transitions", &Animator::transitions_);
    d.ReadOnly("stateTime", [](const Animator& a) { return a.stateTime_; });
    MOBTOWN_OP(d, Play);
    MOBTOWN_OP(d, SetTrigger);
}

void Animator::OnEnable() {
    // Taken once only: a later enable would find the object already displaced by a pose and would
    // add the offsets twice.
    if (!rested_) {
        restPosition_ = gameObject()->localPosition;
        restRotation_ = Quat::FromEuler(gameObject()->localEulerAngles);
        rested_ = true;
    }
    Apply();
}

void Animator::Update() {
    const AnimatorState* current = Current();
    if (!current || current->poses.Count() == 0) return;
    stateTime_ += Time::deltaTime();
    Apply();
}

void Animator::Play(const std::string& state) {
    state_ = state;
    stateTime_ = 0;
    if (isActiveAndEnabled()) Apply();
}

void Animator::SetTrigger(const std::string& trigger) {
    // List order decides between several matches, and returning after the first keeps one trigger
    // from chaining through the state just entered.
    for (const AnimatorTransition& t : transitions_)
        if (t.trigger == trigger && (t.from.empty() || t.from == state_)) {
            Play(t.to);
            return;
        }
}

const AnimatorState* Animator::Current() const {
    for (const AnimatorState& s : states_)
        if (s.name == state_) return &s;
    return nullptr;
}

void Animator::Apply() {
    const AnimatorState* current = Current();
    // Until the first OnEnable there is no rest pose to offset from.
    if (!rested_ || !current || current->poses.Count() == 0) return;
    const SampledPose pose = SamplePose(current->poses, stateTime_);
    GameObject& object = *gameObject();
    object.localPosition = restPosition_ + pose.position;
    object.localEulerAngles = (restRotation_ * pose.rotation).ToEuler();
}

}  // namespace mobtown
