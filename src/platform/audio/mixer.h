#pragma once
// The software mixer: a fixed set of voices, each a clip at a position, a pitch and a gain
// per ear, summed into 16-bit stereo at kMixRate. It takes orders as voice commands and is
// deterministic: the same commands between the same blocks give the same samples. Gains
// glide across a block so a change never clicks; the sum is rounded off softly above 3/4
// of full scale. It allocates nothing once made.
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/audio/clip_bank.h"

namespace mobtown {

constexpr int kVoices = 48;

struct VoiceCommand {
    enum Kind : std::uint8_t {
        Start,   // `voice` plays `clip` from its start
        Set,     // new gains and pitch for `voice`
        Stop,    // `voice` fades out within the block
        Pause,   // everything holds where it is and the mix is silent (the background)
        Resume,  // and goes on
    };
    Kind kind = Set;
    std::int16_t voice = -1;
    bool loop = false;
    const ClipSamples* clip = nullptr;  // Start; null plays nothing
    float left = 0, right = 0;          // gains
    float pitch = 1;
};

class Mixer {
  public:
    void Apply(const VoiceCommand& command);
    // Mixes `frames` stereo frames into `out` (interleaved left, right).
    void Render(std::int16_t* out, std::size_t frames);
    bool paused() const { return paused_; }
    int playingVoices() const;

  private:
    struct Voice {
        const ClipSamples* clip = nullptr;
        double position = 0;  // frames into the clip
        float pitch = 1;
        float left = 0, right = 0;          // where the gains head
        float heardLeft = 0, heardRight = 0;  // where they were at the end of the last block
        bool loop = false;
        bool stopping = false;
    };
    std::array<Voice, kVoices> voices_{};
    bool paused_ = false;
    bool wasPaused_ = false;
};

}  // namespace mobtown
