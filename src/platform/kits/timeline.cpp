/*
 * Plays keyframed cutscenes by working out each track's state afresh from the current time. Play,
 * and then Update on each frame, hand a time to Apply, which poses and switches the target
 * objects. One of those switches may turn off the object that holds the timeline; that stops
 * playback in the middle of Apply, so playing_ is read again after the calls that can cause it.
 */
#include "platform/kits/timeline.h"

#include <algorithm>
#include <cmath>

#include "platform/core/describe.h"
#include "platform/core/engine.h"

namespace mobtown {

MOBTOWN_TYPE(TimelinePose)

void TimelinePose::Describe(Describer<TimelinePose>& d) {
    MOBTOWN_FIELD(d, time);
    MOBTOWN_FIELD(d, position);
    MOBTOWN_FIELD(d, rotation);
}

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

// The turn a share `t` of the way from `a` to `b`, the short way round.
Quat Blend(Quat a, Quat b, float t) {
    // A quaternion and its negative are the same turn; flipping one when the dot product is
    // negative keeps the blend on the short way.
    if (a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z < 0) b = {-b.w, -b.x, -b.y, -b.z};
    Quat q{a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
           a.z + (b.z - a.z) * t};
    const float length = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    return length > 0 ? Quat{q.w / length, q.x / length, q.y / length, q.z / length} : a;
}

void Pose(GameObject& object, const List<TimelinePose>& poses, float at) {
    const int count = poses.Count();
    // Finds the first key later than `at`. With keys at 1 and 3 s, 2.5 s gives t = 0.75; at 0.5 or
    // 4 s both ends are the same key, so the span is 0 and that pose holds. The list must not be
    // empty.
    int next = 0;
    while (next < count && poses.items[next].time <= at) ++next;
    const TimelinePose& before = poses.items[next > 0 ? next - 1 : 0];
    const TimelinePose& after = poses.items[next < count ? next : count - 1];
    const float span = after.time - before.time;
    const float t = span > 0 ? (at - before.time) / span : 0;
    object.localPosition = before.position + (after.position - before.position) * t;
    object.localEulerAngles =
        Blend(Quat::FromEuler(before.rotation), Quat::FromEuler(after.rotation), t).ToEuler();
}

void Switch(GameObject& object, const List<TimelineSwitch>& switches, float at) {
    const TimelineSwitch* last = nullptr;
    for (const TimelineSwitch& s : switches)
        if (s.time <= at) last = &s;
    // Before the first switch the object is left as it is.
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
    playing_ = true;
    Apply(time_);
}

void Timeline::Stop() {
    playing_ = false;
    time_ = initialTime;
}

void Timeline::Update() {
    if (!playing_) return;
    time_ += Time::deltaTime();
    Apply(std::min(time_, duration));
    if (time_ < duration || !playing_) return;
    // Rewinding comes before the event, so a listener that calls Play is not stopped again.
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
