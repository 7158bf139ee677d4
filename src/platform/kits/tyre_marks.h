#pragma once
// The black marks a car's rear tyres leave on the road while it slides sideways or brakes
// hard. The car keeps the last few hundred stretches with the time each was laid, so the
// picture draws them fading where they lie; the game never reads them.
#include <array>

#include "platform/core/object.h"

namespace mobtown {

class TyreMarks : public Script {
    MOBTOWN_COMPONENT(TyreMarks, Script)
  public:
    void Update() override;

    // One stretch of one tyre's mark on the ground (x, z), laid at the run's time `at`.
    struct Stretch {
        Vec3 from, to;
        double at = -1;
        float strength = 0;  // 0..1: how hard the tyre slid
    };
    static constexpr int kStretches = 512;
    const std::array<Stretch, kStretches>& stretches() const { return stretches_; }

    float slideFrom = 2.5f;  // m/s sideways where a mark starts
    float brakeFrom = 8;     // m/s: a hard brake above this speed marks too

  private:
    std::array<Stretch, kStretches> stretches_{};
    int next_ = 0;
    bool marking_ = false;
    std::array<Vec3, 2> last_{};  // where each rear tyre was last frame
};

}  // namespace mobtown
