/*
 * Plays a cutscene by advancing a clock and setting every track's object to its state at that
 * time. Play, and Update on each playing frame, go through Apply, which poses the object and then
 * switches it. A switch can turn off the cutscene itself, which ends in Stop through OnDisable, so
 * playing_ is checked again after such calls.
 */
#include "platform/kits/timeline.h"

#include <algorithm>

#include "platform/core/describe.h"
#include "platform/core/engine.h"

namespace mobtown {

MOBTOWN_TYPE(TimelineSwitch)

void TimelineSwitch::Describe(Describer<TimelineSwitch>& d) {
    MOBTOWN_FIELD(d, time);
    MOBTOWN_FIELD(d, active);
}

MOBTOWN_TYPE(TimelineTrack)

void TimelineTrack::Describe(Describer<TimelineTrack>& d) {
    MOBTOWN_FIELD(d, target);
    MOBTOWN_FIELD(d, poses);
    MOBTOWN_FIELD(d, activations);
}

namespace {

void Pose(GameObject& object, const List<PoseKey>& poses, float at) {
    const SampledPose pose = SamplePose(poses, at);
    object.localPosition = pose.position;
    object.localEulerAngles = pose.rotation.ToEuler();
}

// The last entry not later than the time wins: with on at 1 and off at 3, time 2 gives on. Before
// the first entry the object is left as it is.
void Switch(GameObject& object, const List<TimelineSwitch>& switches, float at) {
    const TimelineSwitch* last = nullptr;
    for (const TimelineSwitch& s : switches)
        if (s.time <= at) last = &s;
    if (last && object.activeSelf() != last->active) object.SetActive(last->active);
}

}  // namespace

MOBTOWN_TYPE(Timeline)

void Timeline::Describe(Describer<Timeline>& d) {
    MOBTOWN_FIELD(d, initialTime);
    MOBTOWN_FIELD(d, duration);
    MOBTOWN_FIELD(d, playOnAwake);
    MOBTOWN_FIELD(d, tracks);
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
    // Set before Apply, which would otherwise return after its first track.
    playing_ = true;
    Apply(time_);
}

// Only the clock is rewound; the objects keep the state they were last given.
void Timeline::Stop() {
    playing_ = false;
    time_ = initialTime;
}

void Timeline::Update() {
    if (!playing_) return;
    time_ += Time::deltaTime();
    // An overshooting frame still lands on the exact end: 5.02 of 5 is applied as 5.
    Apply(std::min(time_, duration));
    if (time_ < duration || !playing_) return;
    Stop();
    onFinished.Invoke();  // last: what it calls may switch this cutscene off
}

void Timeline::Apply(float at) const {
    for (const TimelineTrack& track : tracks) {
        GameObject* object = track.target.get();
        if (!object) continue;
        if (track.poses.Count() > 0) Pose(*object, track.poses, at);
        Switch(*object, track.activations, at);
        if (!playing_) return;  // a switch took this cutscene off
    }
}

}  // namespace mobtown
