/*
 * Keeps the playback state of sound sources by time alone: Play and PlayOneShot store end times,
 * and isPlaying compares them with the engine's unscaled clock. Switching a source or listener on
 * or off enters it in or removes it from the run's AudioRoster. Play counts, queued one-shots and
 * freed voices are left there for the sound stage to pick up.
 */
#include "platform/audio/audio.h"

#include <algorithm>
#include <cmath>

#include "platform/core/describe.h"
#include "platform/core/engine.h"

namespace mobtown {
namespace {
// A clip ends in the first frame at which its length has passed, whatever rounding the
// sum of frame times carries (as waits do).
constexpr double kTimeTolerance = 1e-6;
}  // namespace

// The clip is assigned only after every check has passed, so rejected input leaves the old value
// in place.
void Codec<AudioClip>::Load(AudioClip& v, const Json& j, LoadContext& ctx) {
    if (j.is_null()) {
        v = AudioClip{};
        return;
    }
    constexpr const char* kShape = "expected {\"name\": TEXT, \"length\": SECONDS} or null";
    if (!j.is_object()) return ctx.Error(kShape);
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "name" && it.key() != "length")
            return ctx.Error("unknown key \"" + it.key() + "\"");
    if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty() ||
        !j.contains("length"))
        return ctx.Error(kShape);
    float length = 0;
    if (const char* error = ReadFloat(j["length"], length)) return ctx.Error(error);
    if (length < 0) return ctx.Error("a clip's length cannot be negative");
    v = AudioClip{j["name"].get<std::string>(), length};
}

// ---- AudioSource ----

MOBTOWN_TYPE(AudioSource)

void AudioSource::Describe(Describer<AudioSource>& d) {
    MOBTOWN_FIELD(d, clip);
    MOBTOWN_FIELD(d, volume);
    MOBTOWN_FIELD(d, loop);
    MOBTOWN_FIELD(d, playOnAwake);
    MOBTOWN_FIELD(d, pitch);
    MOBTOWN_FIELD(d, spatialBlend);
    MOBTOWN_FIELD(d, minDistance);
    MOBTOWN_FIELD(d, maxDistance);
    d.ReadOnly("isPlaying", [](const AudioSource& s) { return s.isPlaying(); });
    d.ReadOnly("clipLength", [](const AudioSource& s) { return s.clip.length; });
    MOBTOWN_OP(d, Play);
    MOBTOWN_OP(d, Stop);
}

double AudioSource::Now() const {
    return gameObject()->engine().unscaledTime;
}

void AudioSource::Play() {
    if (!isActiveAndEnabled() || clip.empty()) return;
    playing_ = true;
    // A 0.25 s clip started at 10.0 ends at 10.25; calling Play again restarts it and moves the
    // end.
    clipEnd_ = Now() + clip.length;
    ++playCount_;
}

void AudioSource::Stop() {
    // A clip that ran out by itself leaves playing_ set, so a later Stop still raises the count
    // once.
    if (playing_) ++playCount_;
    playing_ = false;
    oneShotEnd_ = 0;
    pendingShotCount_ = 0;
}

void AudioSource::PlayOneShot(const AudioClip& once) {
    if (!isActiveAndEnabled() || once.empty()) return;
    // The later end wins: after a 1 s shot at 5.0, a 0.2 s shot at 5.5 leaves the end at 6.0.
    oneShotEnd_ = std::max(oneShotEnd_, Now() + once.length);
    if (pendingShotCount_ < kPendingShots) pendingShots_[pendingShotCount_++] = once;
}

bool AudioSource::isPlaying() const {
    if (!gameObject()) return false;
    // The tolerance is added to the clock, so a clip ending at 10.25 already counts as over at
    // 10.2499995.
    const double now = Now() + kTimeTolerance;
    return (playing_ && (loop || now < clipEnd_)) || now < oneShotEnd_;
}

namespace {
template <class T>
void Leave(std::vector<T*>& list, T* item) {
    // Keeps the order of the remaining entries and does nothing if the item is absent.
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}
}  // namespace

void AudioSource::OnEnabledChanged(bool now) {
    auto& roster = gameObject()->engine().GetSystem<AudioRoster>();
    if (now) {
        roster.sources.push_back(this);
        if (playOnAwake) Play();
        return;
    }
    Stop();
    Leave(roster.sources, this);
    // The voice is handed over for stopping and then forgotten, so it cannot be freed twice.
    if (voice >= 0) roster.freedVoices.push_back(voice);
    voice = -1;
}

// ---- AudioListener ----

MOBTOWN_TYPE(AudioListener)

void AudioListener::Describe(Describer<AudioListener>&) {}

void AudioListener::OnEnabledChanged(bool now) {
    auto& roster = gameObject()->engine().GetSystem<AudioRoster>();
    if (now)
        roster.listeners.push_back(this);
    else
        Leave(roster.listeners, this);
}

float AudioListener::volume() {
    return Engine::Current().listenerVolume;
}

void AudioListener::SetVolume(float v) {
    // NaN is tested first because clamp's comparisons would all be false and let it through.
    if (!std::isnan(v)) Engine::Current().listenerVolume = std::clamp(v, 0.0f, 1.0f);
}

}  // namespace mobtown
