#include "app/window/sound_device.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>

namespace mobtown {
namespace {
constexpr int kDeviceFrames = 1024;  // ~21 ms a block: short enough to follow the game
}

SoundDevice::~SoundDevice() {
    if (!open_) return;
    Mix_HookMusic(nullptr, nullptr);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SoundDevice::Open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return (error = std::string("sound: no sound: ") + SDL_GetError()), false;
    // Exactly the mixer's format: SDL converts if the device wants another.
    if (Mix_OpenAudioDevice(kMixRate, AUDIO_S16SYS, 2, kDeviceFrames, nullptr, 0) != 0) {
        error = std::string("sound: no sound device: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    open_ = true;
    Mix_HookMusic(&SoundDevice::Fill, this);
    return true;
}

void SoundDevice::Frame(std::span<const VoiceCommand> commands, double) {
    if (!open_) return;
    // A full ring drops the rest; the next frame sets every gain again.
    for (const VoiceCommand& c : commands)
        if (!ring_.Push(c)) break;
}

void SoundDevice::Fill(void* self, unsigned char* stream, int bytes) {
    auto& device = *static_cast<SoundDevice*>(self);
    VoiceCommand command;
    while (device.ring_.Pop(command)) device.mixer_.Apply(command);
    device.mixer_.Render(reinterpret_cast<std::int16_t*>(stream),
                         static_cast<std::size_t>(bytes) / (2 * sizeof(std::int16_t)));
}

}  // namespace mobtown
