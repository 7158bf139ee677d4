#pragma once
// The sounds behind clip names: NAME.wav (or .ogg, .flac) in the clip folder, decoded once
// and kept for the life of the bank, at the mix rate. A clip that is missing or that does
// not decode is one error line in the log and plays as silence.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace mobtown {

constexpr int kMixRate = 48000;  // frames per second of every mix

struct ClipSamples {
    std::string name;
    int channels = 1;                  // 1 or 2
    std::vector<std::int16_t> frames;  // interleaved, at kMixRate
    std::size_t frameCount() const { return frames.size() / static_cast<std::size_t>(channels); }
};

class ClipBank {
  public:
    // The folder the build writes the game's clips to.
    static std::string DefaultFolder();
    explicit ClipBank(std::string folder = DefaultFolder());

    // Null when the clip cannot be had (said once per name in the log).
    const ClipSamples* Find(const std::string& name);
    const std::string& folder() const { return folder_; }

  private:
    std::string folder_;
    // Samples never move once made: the mixing thread reads them without a lock.
    std::map<std::string, std::unique_ptr<const ClipSamples>, std::less<>> clips_;
};

// Decodes `path`; false with the reason when it cannot.
bool DecodeClip(const std::string& path, ClipSamples& out, std::string& error);

}  // namespace mobtown
