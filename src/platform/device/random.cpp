#include "platform/device/random.h"

#include <algorithm>

namespace mobtown {
namespace {

// SplitMix64 spreads a seed over the generator's state, as its authors recommend.
std::uint64_t SplitMix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint64_t RotateLeft(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

}  // namespace

void Random::Seed(std::uint64_t seed) {
    for (std::uint64_t& word : s_) word = SplitMix64(seed);
}

std::uint64_t Random::Next() {
    const std::uint64_t result = RotateLeft(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = RotateLeft(s_[3], 45);
    return result;
}

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) -
                                                          static_cast<std::int64_t>(min));
    // Draws below `threshold` would favour the low values; drawing again keeps it uniform.
    const std::uint64_t threshold = (0 - span) % span;
    std::uint64_t draw = Next();
    while (draw < threshold) draw = Next();
    return static_cast<int>(static_cast<std::int64_t>(min) +
                            static_cast<std::int64_t>(draw % span));
}

float Random::value() {
    constexpr double kSteps = (1u << 24) - 1;  // 24 bits: every step is exact in a float
    const double step = static_cast<double>(Next() >> 40);
    return static_cast<float>(step / kSteps);
}

float Random::Range(float min, float maxInclusive) {
    const double t = value();
    const double width = static_cast<double>(maxInclusive) - min;
    const double scaled = width * t;
    const float result = static_cast<float>(min + scaled);
    // Rounding to float must not step outside the bounds.
    return std::clamp(result, std::min(min, maxInclusive), std::max(min, maxInclusive));
}

}  // namespace mobtown
