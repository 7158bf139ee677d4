#pragma once
// Plays an object's animations as named states. Scene data gives the state it starts in
// and the transitions that triggers take:
//   {"type": "Animator", "state": "Closed",
//    "transitions": [{"from": "Closed", "trigger": "Open", "to": "Opening"}]}
// A transition without "from" leaves any state.
#include <string>

#include "platform/core/list.h"
#include "platform/core/object.h"

namespace mobtown {

struct AnimatorTransition {
    MOBTOWN_RECORD(AnimatorTransition)
    std::string from;  // empty: any state
    std::string trigger;
    std::string to;
};

class Animator : public Behaviour {
    MOBTOWN_COMPONENT(Animator, Behaviour)
  public:
    const std::string& state() const { return state_; }
    // Jumps to `state` at once.
    void Play(const std::string& state) { state_ = state; }
    // Takes the first transition out of the current state (or out of any state) that
    // `trigger` fires; a trigger that no transition takes is dropped.
    void SetTrigger(const std::string& trigger);

  private:
    std::string state_;
    List<AnimatorTransition> transitions_;
};

}  // namespace mobtown
