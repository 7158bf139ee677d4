/*
 * Moves a named state along a list of transitions, both filled from scene data through the
 * described fields.
 */
#include "platform/ui/animator.h"

#include "platform/core/describe.h"

namespace mobtown {

MOBTOWN_TYPE(AnimatorTransition)

void AnimatorTransition::Describe(Describer<AnimatorTransition>& d) {
    MOBTOWN_FIELD(d, from);
    MOBTOWN_FIELD(d, trigger);
    MOBTOWN_FIELD(d, to);
}

MOBTOWN_TYPE(Animator)

void Animator::Describe(Describer<Animator>& d) {
    d.Field("state", &Animator::state_);
    d.Field("transitions", &Animator::transitions_);
    MOBTOWN_OP(d, Play);
    MOBTOWN_OP(d, SetTrigger);
}

// List order decides between matches. Returning at once keeps a trigger to one step: with Closed
// to Opening and Opening to Open on the same trigger, going on would take both.
void Animator::SetTrigger(const std::string& trigger) {
    for (const AnimatorTransition& t : transitions_)
        if (t.trigger == trigger && (t.from.empty() || t.from == state_)) {
            state_ = t.to;
            return;
        }
}

}  // namespace mobtown
