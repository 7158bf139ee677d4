/*
 * Keeps the state of the voices and sums them into stereo blocks. Apply changes targets and flags
 * and makes no sound; Render then moves each voice from the gains last heard to its targets, adds
 * it to a float buffer and converts the sum to 16 bits. Commands applied between two Render calls
 * therefore take effect together at the start of the next block.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace mobtown {
namespace {
// Loud moments (a burst of shots over the music) are rounded off above a knee instead of
// cut flat, so they never crackle.
constexpr float kKnee = 0.75f;
// Up to the knee the sample passes unchanged; above it tanh squeezes the excess into the remaining
// quarter. An input of 1 gives 0.75 + 0.25 * tanh(1), about 0.94, and the result never passes 1,
// so the conversion to 16 bits cannot overflow. The sign is put back at the end.
float SoftClip(float x) {
    const float a = std::fabs(x);
    if (a <= kKnee) return x;
    const float over = kKnee + (1 - kKnee) * std::tanh((a - kKnee) / (1 - kKnee));
    return std::copysign(over, x);
}
}  // namespace

void Mixer::Apply(const VoiceCommand& c) {
    // Handled before the range check, since these two carry no voice and their default of -1 would
    // be thrown away there.
    if (c.kind == VoiceCommand::Pause || c.kind == VoiceCommand::Resume) {
        paused_ = c.kind == VoiceCommand::Pause;
        return;
    }
    if (c.voice < 0 || c.voice >= kVoices) return;
    Voice& v = voices_[static_cast<std::size_t>(c.voice)];
    switch (c.kind) {
        case VoiceCommand::Start:
            // A full reset, so a Start that follows a Stop before the next block also clears the
            // stopping flag and cuts the old sound at once.
            v = Voice{};
            // An empty clip counts as none: Render reads at least one sample of a looping clip and
            // would run off an empty vector.
            v.clip = c.clip && c.clip->frameCount() > 0 ? c.clip : nullptr;
            v.loop = c.loop;
            v.pitch = c.pitch;
            // A sound starts at its own loudness: its first sample is its attack.
            v.left = v.heardLeft = c.left;
            v.right = v.heardRight = c.right;
            break;
        case VoiceCommand::Set:
            v.left = c.left;
            v.right = c.right;
            v.pitch = c.pitch;
            break;
        case VoiceCommand::Stop:
            v.left = v.right = 0;
            // The clip stays until Render has faded it to zero and lets it go at the end of that
            // block.
            v.stopping = true;
            break;
        default:
            break;
    }
}

int Mixer::playingVoices() const {
    return static_cast<int>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.clip; }));
}

void Mixer::Render(std::int16_t* out, std::size_t frames) {
    std::fill(out, out + frames * 2, std::int16_t{0});
    // Coming back from the background, the sound fades in over the first block.
    const bool fadeIn = wasPaused_ && !paused_;
    wasPaused_ = paused_;
    // Returning here leaves positions, gains and pending stops untouched, so a voice stopped
    // during a pause fades out in the first block after it.
    if (paused_ || frames == 0) return;
    const float perFrame = 1.0f / static_cast<float>(frames);
    // Summed in floats, one voice after another, then clipped once.
    static thread_local std::array<float, 2 * 4096> sum;
    for (std::size_t done = 0; done < frames;) {
        // Long requests go through the fixed buffer in pieces: 10000 frames are mixed as 4096,
        // 4096 and 1808.
        const std::size_t n = std::min<std::size_t>(frames - done, sum.size() / 2);
        std::fill(sum.begin(), sum.begin() + static_cast<std::ptrdiff_t>(n * 2), 0.0f);
        for (Voice& v : voices_) {
            if (!v.clip) continue;
            const ClipSamples& clip = *v.clip;
            const std::size_t length = clip.frameCount();
            const int ch = clip.channels;
            const float dl = (v.left - v.heardLeft) * perFrame, dr = (v.right - v.heardRight) * perFrame;
            // The glide spans the whole request, not one piece, so each piece picks it up at the
            // frames already done.
            float gl = v.heardLeft + dl * static_cast<float>(done);
            float gr = v.heardRight + dr * static_cast<float>(done);
            const double step = std::clamp(static_cast<double>(v.pitch), 0.05, 4.0);
            for (std::size_t i = 0; i < n; ++i) {
                if (v.position >= static_cast<double>(length)) {
                    if (!v.loop) {
                        v.clip = nullptr;
                        break;
                    }
                    v.position -= static_cast<double>(length);
                }
                const auto a = static_cast<std::size_t>(v.position);
                // The last frame of a loop blends into the first, which keeps the seam smooth; a
                // clip that plays once holds its last frame.
                const std::size_t b = a + 1 < length ? a + 1 : (v.loop ? 0 : a);
                const float t = static_cast<float>(v.position - static_cast<double>(a));
                const std::int16_t* fa = &clip.frames[a * ch];
                const std::int16_t* fb = &clip.frames[b * ch];
                const float l = (fa[0] + (fb[0] - fa[0]) * t) * (1.0f / 32768);
                const float r = ch == 2 ? (fa[1] + (fb[1] - fa[1]) * t) * (1.0f / 32768) : l;
                const float fade = fadeIn ? static_cast<float>(done + i) * perFrame : 1.0f;
                sum[i * 2] += l * gl * fade;
                sum[i * 2 + 1] += r * gr * fade;
                gl += dl;
                gr += dr;
                v.position += step;
            }
        }
        for (std::size_t i = 0; i < n * 2; ++i)
            out[done * 2 + i] = static_cast<std::int16_t>(std::lround(SoftClip(sum[i]) * 32767));
        done += n;
    }
    for (Voice& v : voices_) {
        // Set to the exact target, so rounding in the added steps does not carry into the next
        // block.
        v.heardLeft = v.left;
        v.heardRight = v.right;
        if (v.stopping) v.clip = nullptr;
    }
}

}  // namespace mobtown
