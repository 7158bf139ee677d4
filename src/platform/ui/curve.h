#pragma once
// An easing curve: keyframes joined by cubic Hermite segments, held flat before the first
// key and after the last. The fortune wheel maps spin progress to turn fraction with one.
#include <vector>

#include "platform/core/type_info.h"

namespace mobtown {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;   // slope arriving at the key
    float outTangent = 0;  // slope leaving the key
};

class AnimationCurve {
  public:
    AnimationCurve() = default;
    // Keys are kept in time order whatever order they come in.
    explicit AnimationCurve(std::vector<Keyframe> keys);
    // From (timeStart, valueStart) to (timeEnd, valueEnd), flat at both ends.
    static AnimationCurve EaseInOut(float timeStart = 0, float valueStart = 0, float timeEnd = 1,
                                    float valueEnd = 1);

    // 0 for a curve without keys.
    float Evaluate(float time) const;
    const std::vector<Keyframe>& keys() const { return keys_; }

  private:
    std::vector<Keyframe> keys_;
};

// A list of keys, each [time, value] or [time, value, inTangent, outTangent], in any time
// order; times are finite and no two keys share one. It reads as the number of keys.
//   "animationCurve": [[0, 0, 0, 0], [0.6, 0.9, 1, 1], [1, 1, 0, 0]]
template <>
struct Codec<AnimationCurve> {
    static void Load(AnimationCurve& v, const Json& j, LoadContext& ctx);
    static Value Read(const AnimationCurve& v) {
        return Value::Of(static_cast<int>(v.keys().size()));
    }
};

}  // namespace mobtown
