#pragma once
// The run's random numbers. Every draw comes from one seeded generator whose integer and
// real mappings are our own, so a seed gives the same draws with every compiler and
// standard library (recorded play-throughs depend on it).
#include <cstdint>

namespace mobtown {

class Random {
  public:
    // Restarts the sequence; a fresh run starts as if seeded with 0.
    static void Seed(std::uint64_t seed);
    // Uniform in [min, maxExclusive); min when maxExclusive <= min.
    static int Range(int min, int maxExclusive);
    // Uniform in [min, maxInclusive] (either order of the bounds).
    static float Range(float min, float maxInclusive);
    // Uniform in [0, 1], both ends included.
    static float value();
};

}  // namespace mobtown
