#pragma once
// The cutscene timeline player. A cutscene root holds one: activating the root plays its
// timeline from `initialTime`, and the time then advances in scaled game time until the
// end of the timeline. Stopping (by Stop, at the end, or when the root goes inactive)
// rewinds it to `initialTime`; only reaching the end fires `onFinished`.
//
// Its tracks make the cutscene move: each track drives one object, through keyframed
// poses (local position and rotation, eased linearly between keys, held before the first
// and after the last) and activations (the object is switched as the last switch at or
// before the current time says). Starting at `initialTime` puts every track in the state
// of that moment at once.
#include "platform/core/list.h"
#include "platform/core/object.h"
#include "platform/core/ref.h"
#include "platform/ui/event.h"
#include "platform/ui/pose_keys.h"

namespace mobtown {

struct TimelineSwitch {
    MOBTOWN_RECORD(TimelineSwitch)
    float time = 0;
    bool active = true;
};

struct TimelineTrack {
    MOBTOWN_RECORD(TimelineTrack)
    ObjRef target;
    List<PoseKey> poses;               // in time order
    List<TimelineSwitch> activations;  // in time order
};

class Timeline : public Script {
    MOBTOWN_COMPONENT(Timeline, Script)
  public:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // Plays from `initialTime`, also when already playing.
    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    float time() const { return time_; }

    float initialTime = 0;  // seconds into the timeline where playing starts
    float duration = 0;     // seconds: the length of the timeline
    bool playOnAwake = true;
    List<TimelineTrack> tracks;
    Event onFinished;

  private:
    // Puts every track in its state at `at` seconds.
    void Apply(float at) const;

    bool playing_ = false;
    float time_ = 0;
};

}  // namespace mobtown
