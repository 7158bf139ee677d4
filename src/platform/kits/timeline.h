#pragma once
// The cutscene timeline player. A cutscene root holds one: activating the root plays its
// timeline from `initialTime`, and the time then advances in scaled game time until the
// end of the timeline. Stopping (by Stop, at the end, or when the root goes inactive)
// rewinds it to `initialTime`; only reaching the end fires `onFinished`.
#include "platform/core/object.h"
#include "platform/ui/event.h"

namespace mobtown {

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
    Event onFinished;

  private:
    bool playing_ = false;
    float time_ = 0;
};

}  // namespace mobtown
