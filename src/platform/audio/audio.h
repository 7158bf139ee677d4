#pragma once
// Sound. A clip is a named sound of a known length; a source plays one clip at a time
// (and one-shots over it) for as long as the clip lasts, in unscaled time; the listener
// volume scales everything the player hears. What reaches a speaker is the sound stage's
// business (sound_stage.h): it reads the sources that are on, each frame.
//   "clip": {"name": "Tick", "length": 0.25}
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/core/type_info.h"

namespace mobtown {

struct AudioClip {
    std::string name;  // empty: no clip
    float length = 0;  // seconds
    bool empty() const { return name.empty(); }
};

// {"name": TEXT, "length": SECONDS} or null; it reads as its name.
template <>
struct Codec<AudioClip> {
    static void Load(AudioClip& v, const Json& j, LoadContext& ctx);
    static Value Read(const AudioClip& v) { return Value::Of(v.name); }
};

class AudioSource : public Behaviour {
    MOBTOWN_COMPONENT(AudioSource, Behaviour)
  public:
    AudioClip clip;
    float volume = 1;
    bool loop = false;
    // Plays `clip` from its start each time the source is switched on.
    bool playOnAwake = true;
    // Playback speed, 1 as recorded; it raises the pitch with it (an engine revving). The
    // mix holds it within 0.05..4, spatialBlend within 0..1.
    float pitch = 1;
    // 0: heard alike everywhere (music, the interface); 1: a sound in the world, quieter
    // with distance from the listener and panned to its side.
    float spatialBlend = 0;
    float minDistance = 4;   // metres within which a world sound is at full volume
    float maxDistance = 90;  // metres from which it is no longer heard

    // From the start of `clip`. A source that is not active and enabled, or has no clip,
    // plays nothing.
    void Play();
    // Ends the clip and every one-shot.
    void Stop();
    // Plays `once` over whatever plays, leaving `clip` as it is.
    void PlayOneShot(const AudioClip& once);
    // A clip or one-shot is playing: a looping clip until stopped, otherwise until its
    // length has passed.
    bool isPlaying() const;

    // ---- for the sound stage ----
    // Goes up by one at each Play from the start and each Stop.
    std::uint32_t playCount() const { return playCount_; }
    // One-shots asked for since the stage last took them (a few per frame at most; more
    // are dropped, as a phone drops voices).
    static constexpr int kPendingShots = 4;
    int pendingShots() const { return pendingShotCount_; }
    const AudioClip& pendingShot(int i) const { return pendingShots_[i]; }
    void TakePendingShots() { pendingShotCount_ = 0; }
    // The mixer voice the stage plays the clip on, -1 none.
    int voice = -1;
    std::uint32_t voicePlayCount = 0;  // playCount() when the voice started
    const void* voiceClip = nullptr;   // what the voice plays, as the stage resolved it
    std::string voiceClipName;         // the name it was resolved from

  protected:
    void OnEnabledChanged(bool now) override;

  private:
    double Now() const;

    bool playing_ = false;
    double clipEnd_ = 0;     // unscaled time at which the clip ends, unless it loops
    double oneShotEnd_ = 0;  // the same for the last one-shot to end
    std::uint32_t playCount_ = 0;
    std::array<AudioClip, kPendingShots> pendingShots_;
    int pendingShotCount_ = 0;
};

class AudioListener;

// The sources and listeners switched on in a run, in the order they came on.
class AudioRoster : public System {
  public:
    explicit AudioRoster(Engine&) {}
    std::vector<AudioSource*> sources;
    std::vector<AudioListener*> listeners;
    // Voices whose source went off or away, for the stage to stop.
    std::vector<int> freedVoices;
};

class AudioListener : public Behaviour {
    MOBTOWN_COMPONENT(AudioListener, Behaviour)
  public:
    // The master volume of the run, 0 silent to 1 full, over every sound (engine state
    // that outlives scene loads).
    static float volume();
    // Held within 0..1; a value that is not a number changes nothing.
    static void SetVolume(float v);

  protected:
    void OnEnabledChanged(bool now) override;
};

}  // namespace mobtown
