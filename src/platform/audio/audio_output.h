#pragma once
// Where the sound of a run goes: a speaker (the window's sound device) or a file
// (`--audio-out`). The sound stage hands each output the voice commands of a frame and the
// real time that frame took. A run without an output makes no sound and opens no device.
#include <span>

#include "platform/audio/mixer.h"

namespace mobtown {

class AudioOutput {
  public:
    virtual ~AudioOutput() = default;
    virtual void Frame(std::span<const VoiceCommand> commands, double seconds) = 0;
};

}  // namespace mobtown
