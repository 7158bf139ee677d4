/*
 * Finds clips by name in one folder, decodes them through libsndfile and keeps them as 16-bit
 * samples at the mix rate. Find checks the name, tries the extensions in order and passes the
 * first existing file to DecodeClip. The outcome is stored under the name, failures included, so a
 * later request touches no file and logs nothing.
 */
#include "platform/audio/clip_bank.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "platform/core/log.h"

namespace mobtown {
namespace {
// A clip this long is surely not one of ours: refused before it fills the memory.
constexpr sf_count_t kLongestClipFrames = sf_count_t{kMixRate} * 600;
}  // namespace

std::string ClipBank::DefaultFolder() {
    return MOBTOWN_CLIP_DIR;
}

ClipBank::ClipBank(std::string folder) : folder_(std::move(folder)) {}

bool DecodeClip(const std::string& path, ClipSamples& out, std::string& error) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return (error = sf_strerror(nullptr)), false;
    // Closes the file on each return below, the early ones included.
    struct Closer {
        SNDFILE* f;
        ~Closer() { sf_close(f); }
    } closer{file};
    if (info.channels < 1 || info.channels > 2)
        return (error = std::to_string(info.channels) + " channels (1 or 2 expected)"), false;
    if (info.samplerate < 8000 || info.samplerate > 192000)
        return (error = "a rate of " + std::to_string(info.samplerate) + " Hz"), false;
    if (info.frames <= 0 || info.frames > kLongestClipFrames)
        return (error = "no sound in it or far too long"), false;
    std::vector<float> decoded(static_cast<std::size_t>(info.frames * info.channels));
    // The header's frame count sizes the buffer, but a file may decode to fewer frames, so the
    // rest goes by what was got.
    const sf_count_t got = sf_readf_float(file, decoded.data(), info.frames);
    if (got <= 0) return (error = std::string("cannot decode: ") + sf_strerror(file)), false;
    out.channels = info.channels;
    // Resampled to the mix rate once here, so the mixer only ever steps by the pitch.
    const double ratio = static_cast<double>(info.samplerate) / kMixRate;
    // The length scales by the inverse of the ratio: 44100 frames at 44100 Hz have a ratio of
    // 0.91875 and become 48000.
    const auto frames = static_cast<std::size_t>(static_cast<double>(got) / ratio);
    out.frames.resize(frames * static_cast<std::size_t>(out.channels));
    for (std::size_t i = 0; i < frames; ++i) {
        const double at = static_cast<double>(i) * ratio;
        const auto a = static_cast<std::size_t>(at);
        // Output frame 10 of a 44100 Hz clip lies at 9.1875, so it blends frame 9 with 0.1875 of
        // frame 10. Past the last frame there is no neighbour, so the last one is used twice.
        const std::size_t b = std::min<std::size_t>(a + 1, static_cast<std::size_t>(got) - 1);
        const float t = static_cast<float>(at - static_cast<double>(a));
        for (int c = 0; c < out.channels; ++c) {
            const float va = decoded[a * out.channels + c], vb = decoded[b * out.channels + c];
            // Float files may hold values beyond full scale; without the clamp they would not fit
            // 16 bits.
            const float v = std::clamp(va + (vb - va) * t, -1.0f, 1.0f);
            out.frames[i * out.channels + c] = static_cast<std::int16_t>(std::lround(v * 32767));
        }
    }
    return true;
}

const ClipSamples* ClipBank::Find(const std::string& name) {
    if (auto it = clips_.find(name); it != clips_.end()) return it->second.get();
    std::unique_ptr<ClipSamples> clip;
    std::string reason = "no such file";
    std::error_code ec;
    // A clip name is a file name in the clip folder, never a way out of it.
    const bool plain = std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
    });
    if (!plain) reason = "a clip name is letters, digits, _ and - only";
    for (const char* ext : {".wav", ".ogg", ".flac"}) {
        if (!plain) break;
        const std::string path = (std::filesystem::path(folder_) / (name + ext)).string();
        // The error code overload reports trouble through ec instead of throwing, and such a path
        // counts as absent.
        if (!std::filesystem::exists(path, ec)) continue;
        auto made = std::make_unique<ClipSamples>();
        made->name = name;
        if (DecodeClip(path, *made, reason))
            clip = std::move(made);
        else
            reason = path + ": " + reason;
        // The first file that exists decides: a broken .wav is not replaced by an .ogg of the same
        // name.
        break;
    }
    if (!clip)
        LogRunningError("sound: clip \"" + name + "\" plays as silence: " +
                        (reason == "no such file" ? "no " + name + ".wav in " + folder_ : reason));
    const ClipSamples* found = clip.get();
    // A null is stored too, which is what keeps a failed name to one log line.
    clips_.emplace(name, std::move(clip));
    return found;
}

}  // namespace mobtown
