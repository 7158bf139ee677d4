#pragma once
// The game side of sound. After each frame it reads the sources that are on and the
// listener, decides what each ear hears of every playing clip (the source's volume, the
// master volume, distance and side for sounds in the world) and hands the changes to its
// outputs as voice commands. The background and an open full-screen ad hold the mix
// silent; the sound comes back where it was. Steady frames allocate nothing.
#include <array>
#include <memory>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/audio_output.h"
#include "platform/audio/clip_bank.h"

namespace mobtown {

class Engine;

class SoundStage {
  public:
    explicit SoundStage(std::shared_ptr<ClipBank> bank);
    // Outputs are not owned and outlive the stage's frames.
    void AddOutput(AudioOutput* output) { outputs_.push_back(output); }

    // After each frame of the run, `seconds` of real time long (the background too).
    void Frame(Engine& engine, double seconds);

    ClipBank& bank() { return *bank_; }
    const std::shared_ptr<ClipBank>& sharedBank() const { return bank_; }

    // What a sound `s` at its place gives each ear at `master`, by the listener's pose
    // (`hasListener` false: every sound as if beside the listener).
    struct Ears {
        float left = 0, right = 0;
    };
    static Ears Hear(const AudioSource& s, float master, bool hasListener, Vec3 listener,
                     Vec3 listenerRight);

  private:
    int FreeVoice();
    void Send(const VoiceCommand& command);
    void Voice(AudioSource& s, const Ears& ears);
    void OneShots(AudioSource& s, const Ears& ears);

    std::shared_ptr<ClipBank> bank_;
    std::vector<AudioOutput*> outputs_;
    const Engine* engine_ = nullptr;  // a new run's sources start on fresh voices
    std::vector<VoiceCommand> commands_;
    double clock_ = 0;  // real seconds since the stage began
    // Who holds each voice: a source's clip, or a one-shot until it has ended.
    std::array<bool, kVoices> busy_{};
    std::array<double, kVoices> shotEnds_{};  // one-shots; 0 for a source's clip
    std::array<float, kVoices> sentLeft_{}, sentRight_{}, sentPitch_{};
    bool paused_ = false;
};

}  // namespace mobtown
