#pragma once
// The window's speaker: SDL2_mixer opens the sound device and its mixing thread asks for
// sound through a hook; the game thread hands the voice commands of each frame over a
// lock-free ring, so the mixing thread never waits on the game. A machine without a sound
// device plays the game silent, with one line to say so.
#include <string>

#include "platform/audio/audio_output.h"
#include "platform/audio/command_ring.h"
#include "platform/audio/mixer.h"

namespace mobtown {

class SoundDevice : public AudioOutput {
  public:
    SoundDevice() = default;
    ~SoundDevice() override;
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    // False with the reason when there is no device to play on.
    bool Open(std::string& error);
    void Frame(std::span<const VoiceCommand> commands, double seconds) override;

  private:
    static void Fill(void* self, unsigned char* stream, int bytes);  // the mixing thread

    CommandRing ring_;
    Mixer mixer_;  // the mixing thread's own
    bool open_ = false;
};

}  // namespace mobtown
