// The fortune wheel's rim lights and tick sounds: an idle show while the wheel rests,
// three running chasers while it spins, and a tick whenever a pin is struck.
#include <utility>

#include "platform/core/engine.h"
#include "platform/core/live.h"
#include "platform/device/random.h"
#include "platform/ui/sprite_renderer.h"
#include "wheel/dot_light.h"
#include "wheel/fortune_wheel.h"
#include "wheel/fortune_wheel_config.h"

namespace mobtown {

namespace {

// The rim has room for seven more lights than it carries: slots 7 to 13 stay empty.
constexpr int kGapStart = 7;
constexpr int kGapSlots = 7;
constexpr int kTickPlayers = 5;
constexpr float kBlinkSeconds = 0.2f;
constexpr float kRunStepSeconds = 0.05f;
constexpr float kChaserPauseSeconds = 0.05f;
constexpr float kChaserLitSeconds = 0.1f;
constexpr int kChaserStarts[] = {0, 10, 20};

}  // namespace

void FortuneWheel::PlaceLights() {
    lightObjs.items.clear();
    lightsParent.With([this](GameObject& parent) {
        for (DotLight* light : parent.GetComponentsInChildren<DotLight>())
            lightObjs.items.push_back(light);
    });
    const int n = lightCount();
    anglePerLight = static_cast<float>(360 / (n + kGapSlots));
    for (int i = 0; i < n; ++i) {
        const int slot = i < kGapStart ? i : i + kGapSlots;
        lightObjs[i].With([&](DotLight& light) {
            light.gameObject()->localEulerAngles = {0, 0, -slot * anglePerLight};
        });
    }
}

void FortuneWheel::SetLight(int index, const std::string& sprite) {
    if (index < 0 || index >= lightCount()) return;
    lightObjs[index].With([&sprite](DotLight& light) {
        light.spRend.With([&sprite](SpriteRenderer& renderer) { renderer.sprite = sprite; });
    });
}

void FortuneWheel::AnimateWheel(bool playAnim) {
    StopAllRoutines();
    for (int i = 0; i < lightCount(); ++i) SetLight(i, dots[0]);
    if (playAnim) {
        StartRoutine("PlayAnimationWhenStationary", PlayAnimationWhenStationary(dots[0], dots[1]));
        return;
    }
    for (int start : kChaserStarts)
        StartRoutine("LightAnimDuringSpinning", LightAnimDuringSpinning(start));
}

// The rim blinks, even and odd lights in turn, until a random number of blinks has
// passed; then one light runs once around it.
Routine FortuneWheel::PlayAnimationWhenStationary(std::string sp1, std::string sp2) {
    for (;;) {
        co_await Wait(kBlinkSeconds);
        ++count;
        for (int i = 0; i < lightCount(); ++i) SetLight(i, i % 2 == 0 ? sp1 : sp2);
        if (count >= engine().random().Range(10, 30)) break;
        std::swap(sp1, sp2);
    }
    StartRoutine("SymetricLightMovement", SymetricLightMovement(0));
}

Routine FortuneWheel::SymetricLightMovement(int index) {
    for (; index < lightCount(); ++index) {
        SetLight(index, dots[1]);
        co_await Wait(kRunStepSeconds);
        SetLight(index, dots[0]);
        co_await NextFrame();
    }
    count = 0;
    StartRoutine("PlayAnimationWhenStationary", PlayAnimationWhenStationary(dots[0], dots[1]));
}

// Two lit lights move on every 0.15 seconds and start over at the first light.
Routine FortuneWheel::LightAnimDuringSpinning(int index) {
    for (;;) {
        co_await Wait(kChaserPauseSeconds);
        if (index >= lightCount() - 1) {
            index = 0;
            continue;
        }
        SetLight(index, dots[1]);
        SetLight(index + 1, dots[1]);
        co_await Wait(kChaserLitSeconds);
        SetLight(index, dots[0]);
        SetLight(index + 1, dots[0]);
        index += 2;
    }
}

void FortuneWheel::CreateTickPlayers() {
    audSource.items.clear();
    for (int i = 0; i < kTickPlayers; ++i) {
        auto* player = gameObject()->AddComponent<AudioSource>();
        player->playOnAwake = false;
        player->loop = false;
        audSource.items.push_back(player);
    }
}

// A tick takes the first idle player; with all five busy it is dropped.
void FortuneWheel::PlayHitClip() {
    const FortuneWheelConfig* config = FortuneWheelConfig::Instance(engine());
    for (const Ref<AudioSource>& source : audSource) {
        AudioSource* player = source.get();
        if (!player || player->isPlaying()) continue;
        if (config) player->clip = config->tingSound;
        player->Play();
        return;
    }
}

void FortuneWheel::PlayCoinClip() {
    const FortuneWheelConfig* config = FortuneWheelConfig::Instance(engine());
    if (!config || audSource.items.empty()) return;
    audSource.items.front().Call(&AudioSource::PlayOneShot, config->coinSound);
}

void FortuneWheel::HitStart(std::string) {
    PlayHitClip();
}

}  // namespace mobtown
