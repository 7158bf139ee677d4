#include "platform/kits/timeline.h"

#include "platform/core/engine.h"

namespace mobtown {

MOBTOWN_TYPE(Timeline)

void Timeline::Describe(Describer<Timeline>& d) {
    d.Field("initialTime", &Timeline::initialTime);
    d.Field("duration", &Timeline::duration);
    d.Field("playOnAwake", &Timeline::playOnAwake);
    d.Field("onFinished", &Timeline::onFinished);
    d.ReadOnly("time", [](const Timeline& t) { return t.time_; });
    d.ReadOnly("isPlaying", [](const Timeline& t) { return t.playing_; });
    d.Op("Play", &Timeline::Play);
    d.Op("Stop", &Timeline::Stop);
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
