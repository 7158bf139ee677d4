#pragma once
// `--audio-out FILE.wav`: the mix a player would hear, written as 48 kHz stereo 16-bit
// WAV. The run's own time is the clock (every frame adds its real seconds of samples), so
// the same scenario writes the same file.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/audio_output.h"
#include "platform/audio/mixer.h"

typedef struct sf_private_tag SNDFILE;

namespace mobtown {

class AudioFileOut : public AudioOutput {
  public:
    AudioFileOut() = default;
    ~AudioFileOut() override;
    AudioFileOut(const AudioFileOut&) = delete;
    AudioFileOut& operator=(const AudioFileOut&) = delete;

    // False with the reason when the file cannot be made.
    bool Open(const std::string& path, std::string& error);
    void Frame(std::span<const VoiceCommand> commands, double seconds) override;
    // Finishes the file (the destructor does too).
    void Close();
    std::int64_t framesWritten() const { return written_; }

  private:
    SNDFILE* file_ = nullptr;
    Mixer mixer_;
    double clock_ = 0;
    std::int64_t written_ = 0;
    std::vector<std::int16_t> block_;
};

}  // namespace mobtown
