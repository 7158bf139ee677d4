#include "app/render/coin_burst_view.h"

#include <algorithm>
#include <cmath>

#include "core/coins.h"

namespace mobtown {

void DrawCoinBurst(Engine& engine, Painter& p) {
    CoinGains& gains = engine.GetSystem<CoinGains>();
    if (gains.at < 0) return;
    if (gains.shownFrom < gains.at) gains.shownFrom = engine.realTime;
    constexpr float kLasts = 1.4f;  // seconds
    const float since = static_cast<float>(engine.realTime - gains.shownFrom);
    if (since < 0 || since >= kLasts) return;
    const float w = static_cast<float>(p.width()), h = static_cast<float>(p.height());
    const Vec2 from{w / 2, h * 0.42f};
    const float unit = h / 720;  // pixels of the 720-line screen
    // The burst art swells and fades in the first half second.
    if (since < 0.5f) {
        const float grow = 80 + 360 * since;
        const auto alpha = static_cast<unsigned char>(255 * (1 - since / 0.5f));
        p.Art("coin_burst", from.x - grow * unit / 2, from.y - grow * unit / 2, grow * unit,
              grow * unit, kWhite.WithAlpha(alpha));
    }
    // More coins for a bigger gain, up to a screenful.
    const int count = std::clamp(6 + gains.amount / 100, 8, 22);
    const float fade = since < kLasts - 0.4f ? 1 : (kLasts - since) / 0.4f;
    for (int i = 0; i < count; ++i) {
        const float share = (i + 0.5f) / count;
        const float angle = -2.6f + 2.2f * share + 0.15f * std::sin(i * 2.7f);  // up and out
        const float speed = (420 + 160 * std::sin(i * 1.3f + 0.5f)) * unit;
        const float gravity = 900 * unit;
        const Vec2 at{from.x + std::cos(angle) * speed * since * 0.8f,
                      from.y + std::sin(angle) * speed * since + gravity * since * since / 2};
        // A coin seen turning: its width beats with the spin.
        const float size = 34 * unit;
        const float across = size * std::max(0.15f, std::fabs(std::cos(since * 9 + i)));
        p.Art("icon_coin", at.x - across / 2, at.y - size / 2, across, size,
              kWhite.WithAlpha(static_cast<unsigned char>(255 * fade)));
    }
}

}  // namespace mobtown
