#include "wheel/fortune_wheel_config.h"

#include <cstdlib>

#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "platform/core/live.h"

namespace mobtown {

MOBTOWN_TYPE(FortuneWheelConfig)

void FortuneWheelConfig::Describe(Describer<FortuneWheelConfig>& d) {
    MOBTOWN_FIELD(d, prizes);
    MOBTOWN_FIELD(d, tingSound);
    MOBTOWN_FIELD(d, coinSound);
    MOBTOWN_FIELD_IN_RANGE(d, speedMultiplier, 1, 5);
    MOBTOWN_FIELD_IN_RANGE(d, duration, 2, 10);
    MOBTOWN_FIELD(d, illuminatiDots);
    MOBTOWN_FIELD(d, animationCurve);
    d.RunField(
        "_instance", [](Engine & e) -> auto& { return Found<FortuneWheelConfig>(e); });
}

// Until the scene configures them, the wheel has eight empty segments.
FortuneWheelConfig::FortuneWheelConfig() {
    prizes.items.assign(8, 0);
}

FortuneWheelConfig* FortuneWheelConfig::Instance(Engine& engine) {
    return FindIn<FortuneWheelConfig>(engine);
}

std::string FortuneWheelConfig::GetValueFormated(int val) {
    // Through a wider type, so the lowest int has a magnitude too.
    const long long magnitude = std::llabs(static_cast<long long>(val));
    std::string digits = std::to_string(magnitude);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever a multiple of three digits remains: 1234567 gets one before 2
        // and one before 5, giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return val < 0 ? "-" + out : out;
}

}  // namespace mobtown
