#include "platform/kits/timeline.h"

#include "platform/core/describe.h"
#include "platform/core/engine.h"

namespace mobtown {

MOBTOWN_TYPE(Timeline)

void Timeline::Describe(Describer<Timeline>& d) {
    MOBTOWN_FIELD(d, initialTime);
    MOBTOWN_FIELD(d, duration);
    MOBTOWN_FIELD(d, playOnAwake);
    MOBTOWN_FIELD(d, onFinished);
    d.ReadOnly("time", [](const Timeline& t) { return t.time_; });
    d.ReadOnly("isPlaying", [](const Timeline& t) { return t.playing_; });
    MOBTOWN_OP(d, Play);
    MOBTOWN_OP(d, Stop);
}

void Timeline::OnEnable() {
    if (playOnAwake) Play();
}

void Timeline::OnDisable() {
    Stop();
}

void Timeline::Play() {
    time_ = initialTime;
    playing_ = true;
}

void Timeline::Stop() {
    playing_ = false;
    time_ = initialTime;
}

void Timeline::Update() {
    if (!playing_) return;
    time_ += Time::deltaTime();
    if (time_ < duration) return;
    Stop();
    onFinished.Invoke();  // last: what it calls may switch this cutscene off
}

}  // namespace mobtown
