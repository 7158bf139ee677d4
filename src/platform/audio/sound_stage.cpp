#include "platform/audio/sound_stage.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/services/ad_network.h"
#include "platform/services/run_services.h"

namespace mobtown {
namespace {
// The commands one frame can give: every voice started, set or stopped, several times.
constexpr std::size_t kCommandsPerFrame = 8 * kVoices;
// Gain and pitch changes smaller than these are not worth a command.
constexpr float kGainStep = 1.0f / 1024;
constexpr float kPitchStep = 1.0f / 2048;

bool Differs(float a, float b, float step) {
    return std::fabs(a - b) >= step;
}
}  // namespace

SoundStage::SoundStage(std::shared_ptr<ClipBank> bank) : bank_(std::move(bank)) {
    commands_.reserve(kCommandsPerFrame);
}

SoundStage::Ears SoundStage::Hear(const AudioSource& s, float master, bool hasListener,
                                  Vec3 listener, Vec3 right) {
    float gain = std::clamp(s.volume, 0.0f, 1.0f) * master;
    float pan = 0;  // -1 left .. 1 right
    const float blend = std::clamp(s.spatialBlend, 0.0f, 1.0f);
    if (blend > 0 && hasListener && s.gameObject()) {
        const Vec3 at = s.gameObject()->position();
        const float dx = at.x - listener.x, dz = at.z - listener.z;
        const float distance = std::sqrt(dx * dx + dz * dz);
        const float nearest = std::max(s.minDistance, 0.1f);
        const float farthest = std::max(s.maxDistance, nearest + 0.1f);
        // Inverse-distance fall-off past the near radius, faded out over the last fifth
        // of the range so nothing stops at a hard edge.
        float att = distance <= nearest ? 1.0f : nearest / distance;
        const float fadeFrom = farthest * 0.8f;
        if (distance >= farthest)
            att = 0;
        else if (distance > fadeFrom)
            att *= (farthest - distance) / (farthest - fadeFrom);
        gain *= 1 + (att - 1) * blend;
        // The side: how far along the listener's right hand the sound lies; a sound on
        // top of the listener is in the middle.
        const float side = (dx * right.x + dz * right.z) / std::max(distance, nearest);
        pan = std::clamp(side, -1.0f, 1.0f) * blend;
    }
    // Equal power across the ears, the middle at full gain in both.
    const float angle = (pan + 1) * 0.785398163f;
    return {gain * std::min(1.0f, 1.41421356f * std::cos(angle)),
            gain * std::min(1.0f, 1.41421356f * std::sin(angle))};
}

int SoundStage::FreeVoice() {
    for (int v = 0; v < kVoices; ++v)
        if (!busy_[static_cast<std::size_t>(v)]) return v;
    return -1;  // all taken: the sound is dropped, as a phone drops voices
}

void SoundStage::Send(const VoiceCommand& command) {
    if (commands_.size() < kCommandsPerFrame) commands_.push_back(command);
}

void SoundStage::Voice(AudioSource& s, const Ears& ears) {
    const bool playing = s.isPlaying() && !s.clip.empty();
    const bool restarted = s.voice >= 0 && s.voicePlayCount != s.playCount();
    if (s.voice >= 0 && (!playing || restarted)) {
        Send({VoiceCommand::Stop, static_cast<std::int16_t>(s.voice)});
        busy_[static_cast<std::size_t>(s.voice)] = false;
        s.voice = -1;
    }
    if (!playing) return;
    // Its voice was dropped for want of a free one: it waits for its next Play.
    if (s.voice < 0 && s.voicePlayCount == s.playCount()) return;
    const float pitch = std::clamp(s.pitch, 0.05f, 4.0f);
    if (s.voice < 0) {
        const int v = FreeVoice();
        if (v < 0) return;
        if (s.voiceClipName != s.clip.name) {
            s.voiceClipName = s.clip.name;
            s.voiceClip = bank_->Find(s.clip.name);
        }
        const auto slot = static_cast<std::size_t>(v);
        busy_[slot] = true;
        shotEnds_[slot] = 0;
        s.voice = v;
        s.voicePlayCount = s.playCount();
        Send({VoiceCommand::Start, static_cast<std::int16_t>(v), s.loop,
              static_cast<const ClipSamples*>(s.voiceClip), ears.left, ears.right, pitch});
    } else {
        const auto slot = static_cast<std::size_t>(s.voice);
        if (!Differs(ears.left, sentLeft_[slot], kGainStep) &&
            !Differs(ears.right, sentRight_[slot], kGainStep) &&
            !Differs(pitch, sentPitch_[slot], kPitchStep))
            return;
        Send({VoiceCommand::Set, static_cast<std::int16_t>(s.voice), s.loop, nullptr, ears.left,
              ears.right, pitch});
    }
    const auto slot = static_cast<std::size_t>(s.voice);
    sentLeft_[slot] = ears.left;
    sentRight_[slot] = ears.right;
    sentPitch_[slot] = pitch;
}

void SoundStage::OneShots(AudioSource& s, const Ears& ears) {
    for (int i = 0; i < s.pendingShots(); ++i) {
        const ClipSamples* clip = bank_->Find(s.pendingShot(i).name);
        const int v = FreeVoice();
        if (v < 0 || !clip) continue;
        const float pitch = std::clamp(s.pitch, 0.05f, 4.0f);
        const auto slot = static_cast<std::size_t>(v);
        busy_[slot] = true;
        shotEnds_[slot] =
            clock_ + static_cast<double>(clip->frameCount()) / kMixRate / pitch + 0.05;
        Send({VoiceCommand::Start, static_cast<std::int16_t>(v), false, clip, ears.left,
              ears.right, pitch});
    }
    s.TakePendingShots();
}

void SoundStage::Frame(Engine& engine, double seconds) {
    commands_.clear();
    clock_ += seconds;
    if (engine_ != &engine) {
        // The application started again: what the last run played ends with it.
        engine_ = &engine;
        for (int v = 0; v < kVoices; ++v)
            if (busy_[static_cast<std::size_t>(v)]) Send({VoiceCommand::Stop, static_cast<std::int16_t>(v)});
        busy_.fill(false);
    }
    AudioRoster& roster = engine.GetSystem<AudioRoster>();
    for (int v : roster.freedVoices) {
        Send({VoiceCommand::Stop, static_cast<std::int16_t>(v)});
        busy_[static_cast<std::size_t>(v)] = false;
    }
    roster.freedVoices.clear();
    for (int v = 0; v < kVoices; ++v) {
        const auto slot = static_cast<std::size_t>(v);
        if (busy_[slot] && shotEnds_[slot] > 0 && clock_ >= shotEnds_[slot]) busy_[slot] = false;
    }

    const AdNetwork* ads = engine.runServices().adNetwork;
    const bool silent = engine.inBackground() || (ads && ads->IsFullScreenAdOpen());
    if (silent != paused_) {
        paused_ = silent;
        Send({silent ? VoiceCommand::Pause : VoiceCommand::Resume});
    }
    // While held silent the game stands still, and so do its sounds.
    if (!silent) {
        const AudioListener* listener = roster.listeners.empty() ? nullptr : roster.listeners.back();
        Vec3 at, right{1, 0, 0};
        if (listener) {
            at = listener->gameObject()->position();
            right = listener->gameObject()->rotation().Rotate({1, 0, 0});
        }
        const float master = AudioListener::volume();
        for (AudioSource* s : roster.sources) {
            const Ears ears = Hear(*s, master, listener != nullptr, at, right);
            Voice(*s, ears);
            if (s->pendingShots() > 0) OneShots(*s, ears);
        }
    }
    for (AudioOutput* output : outputs_) output->Frame(commands_, seconds);
}

}  // namespace mobtown
