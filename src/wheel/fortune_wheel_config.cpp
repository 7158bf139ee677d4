#include "wheel/fortune_wheel_config.h"

#include <cstdlib>

#include "platform/core/describe.h"
#include "platform/core/engine.h"

namespace mobtown {

Ref<FortuneWheelConfig> FortuneWheelConfig::_instance;

MOBTOWN_TYPE(FortuneWheelConfig)

void FortuneWheelConfig::Describe(Describer<FortuneWheelConfig>& d) {
    MOBTOWN_FIELD(d, prizes);
    MOBTOWN_FIELD(d, tingSound);
    MOBTOWN_FIELD(d, coinSound);
    MOBTOWN_FIELD_IN_RANGE(d, speedMultiplier, 1, 5);
    MOBTOWN_FIELD_IN_RANGE(d, duration, 2, 10);
    MOBTOWN_FIELD(d, illuminatiDots);
    MOBTOWN_FIELD(d, animationCurve);
    MOBTOWN_STATIC(d, _instance);
}

// Until the scene configures them, the wheel has eight empty segments.
FortuneWheelConfig::FortuneWheelConfig() {
    prizes.items.assign(8, 0);
}

FortuneWheelConfig* FortuneWheelConfig::Instance() {
    if (FortuneWheelConfig* cached = _instance.get()) return cached;
    const Engine* engine = Engine::CurrentOrNull();
    _instance = engine ? engine->FindObjectOfType<FortuneWheelConfig>() : nullptr;
    return _instance.get();
}

std::string FortuneWheelConfig::GetValueFormated(int val) {
    // Through a wider type, so the lowest int has a magnitude too.
    const long long magnitude = std::llabs(static_cast<long long>(val));
    std::string digits = std::to_string(magnitude);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return val < 0 ? "-" + out : out;
}

}  // namespace mobtown
