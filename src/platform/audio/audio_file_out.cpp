/*
 * Feeds voice commands to its own mixer and appends what it renders to a WAV file. Open has to
 * succeed before Frame does anything; from then on the summed frame times decide how many samples
 * are due. A failed write closes the file, which turns later frames into no-ops.
 */
#include "platform/audio/audio_file_out.h"

#include <sndfile.h>

#include <cmath>

#include "platform/core/log.h"

namespace mobtown {

AudioFileOut::~AudioFileOut() {
    Close();
}

bool AudioFileOut::Open(const std::string& path, std::string& error) {
    SF_INFO info{};
    info.samplerate = kMixRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    file_ = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file_) return (error = "--audio-out " + path + ": " + sf_strerror(nullptr)), false;
    // The header follows every write, so a run that is killed still leaves a file that plays.
    sf_command(file_, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
    block_.reserve(2 * kMixRate / 10);
    return true;
}

void AudioFileOut::Frame(std::span<const VoiceCommand> commands, double seconds) {
    if (!file_) return;
    for (const VoiceCommand& c : commands) mixer_.Apply(c);
    clock_ += seconds;
    // Measured against the whole clock, so rounding does not pile up: frames of 1/144 s write 333,
    // 334 and 333 samples, 1000 after three.
    const auto due = static_cast<std::int64_t>(std::llround(clock_ * kMixRate)) - written_;
    if (due <= 0) return;
    block_.resize(static_cast<std::size_t>(due) * 2);
    mixer_.Render(block_.data(), static_cast<std::size_t>(due));
    written_ += due;
    if (sf_writef_short(file_, block_.data(), due) != due) {
        // The reason is read from the handle, so this comes before Close.
        LogRunningError(std::string("sound: --audio-out: cannot write, the file ends here: ") +
                        sf_strerror(file_));
        Close();
    }
}

void AudioFileOut::Close() {
    if (file_) sf_close(file_);
    file_ = nullptr;
}

}  // namespace mobtown
