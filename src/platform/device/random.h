#pragma once
// The run's random numbers. Every draw comes from one seeded generator whose integer and
// real mappings are our own, so a seed gives the same draws with every compiler and
// standard library (recorded play-throughs depend on it).
#include <cstdint>

namespace mobtown {

class Random {
  public:
    Random() { Seed(0); }
    // Restarts the sequence; a fresh run starts as if seeded with 0.
    void Seed(std::uint64_t seed);
    // Uniform in [min, maxExclusive); min when maxExclusive <= min.
    int Range(int min, int maxExclusive);
    // Uniform in [min, maxInclusive] (either order of the bounds).
    float Range(float min, float maxInclusive);
    // Uniform in [0, 1], both ends included.
    float value();

  private:
    std::uint64_t Next();
    std::uint64_t s_[4];  // xoshiro256** (Blackman and Vigna)
};

}  // namespace mobtown
