#pragma once
// Sound. A clip is a named sound of a known length; a source plays one clip at a time
// (and one-shots over it) for as long as the clip lasts, in unscaled time; the listener
// volume scales everything the player hears.
//   "clip": {"name": "Tick", "length": 0.25}
#include <string>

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

  protected:
    void OnEnabledChanged(bool now) override;

  private:
    double Now() const;

    bool playing_ = false;
    double clipEnd_ = 0;     // unscaled time at which the clip ends, unless it loops
    double oneShotEnd_ = 0;  // the same for the last one-shot to end
};

class AudioListener : public Behaviour {
    MOBTOWN_COMPONENT(AudioListener, Behaviour)
  public:
    // The master volume of the run, 0 silent to 1 full, over every sound (engine state
    // that outlives scene loads).
    static float volume();
    // Held within 0..1; a value that is not a number changes nothing.
    static void SetVolume(float v);
};

}  // namespace mobtown
