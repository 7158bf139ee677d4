#pragma once
// Plays an object's animations as named states. Scene data gives the state it starts in,
// what each state plays and the transitions that triggers take:
//   {"type": "Animator", "state": "Opening",
//    "states": [{"name": "Opening", "poses": [{"time": 0}, {"time": 1.5, "position": [4, 0, 0]}]}],
//    "transitions": [{"from": "Opening", "trigger": "Close", "to": "Closing"}]}
// A transition without "from" leaves any state. A state's poses move the object through
// them from the moment the state is entered, in scaled game time, and hold it at the last
// one: each key is an offset from where the object stood when the animator first played
// (its position added, its rotation turned on top), so the object may sit anywhere on
// the map. A state without poses, or one no entry describes, leaves the object as it is.
// The animator plays while enabled: enabling it starts its state.
#include <string>

#include "platform/core/list.h"
#include "platform/core/object.h"
#include "platform/ui/pose_keys.h"

namespace mobtown {

struct AnimatorTransition {
    MOBTOWN_RECORD(AnimatorTransition)
    std::string from;  // empty: any state
    std::string trigger;
    std::string to;
};

struct AnimatorState {
    MOBTOWN_RECORD(AnimatorState)
    std::string name;
    List<PoseKey> poses;  // in time order
};

class Animator : public Script {
    MOBTOWN_COMPONENT(Animator, Script)
  public:
    void OnEnable() override;
    void Update() override;

    const std::string& state() const { return state_; }
    // Seconds played of the current state.
    float stateTime() const { return stateTime_; }
    // Jumps to `state` at once, from its start.
    void Play(const std::string& state);
    // Takes the first transition out of the current state (or out of any state) that
    // `trigger` fires; a trigger that no transition takes is dropped.
    void SetTrigger(const std::string& trigger);

  private:
    const AnimatorState* Current() const;
    void Apply();

    std::string state_;
    List<AnimatorState> states_;
    List<AnimatorTransition> transitions_;
    float stateTime_ = 0;
    bool rested_ = false;  // the rest pose is taken
    Vec3 restPosition_;
    Quat restRotation_;
};

}  // namespace mobtown
