/*
 * Builds, evaluates and loads easing curves. Construction sorts the keys by time, and Evaluate
 * relies on that order to find the segment around a time by binary search. The loader checks the
 * whole list before it builds a curve from it.
 */
#include "platform/ui/curve.h"

#include <algorithm>
#include <string>

#include "platform/core/describe.h"

namespace mobtown {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    // Keys that share a time stay in the order given, which makes a jump: the first ends one
    // segment and the last starts the next.
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd,
                                         float valueEnd) {
    return AnimationCurve({{timeStart, valueStart, 0, 0}, {timeEnd, valueEnd, 0, 0}});
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0;
    // Written so that a NaN time reads as the first key.
    if (!(time > keys_.front().time)) return keys_.front().value;
    // With the test above, this leaves only times strictly inside the curve, so the search below
    // never yields the first key or the end and both neighbours exist.
    if (time >= keys_.back().time) return keys_.back().value;
    auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                 [](float t, const Keyframe& key) { return t < key.time; });
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    const float span = b.time - a.time;  // > 0: time lies strictly after a and before b
    // For EaseInOut's default curve at time 0.25, s is 0.25 and h01 is 0.15625, which is the
    // result, as the other terms are zero.
    const float s = (time - a.time) / span;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    // Tangents are slopes per unit of time while s runs from 0 to 1, hence the factor `span`.
    return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

void Codec<AnimationCurve>::Load(AnimationCurve& v, const Json& j, LoadContext& ctx) {
    constexpr const char* kShape =
        "expected a list of keys, each [time, value] or [time, value, inTangent, outTangent]";
    if (!j.is_array()) return ctx.Error(kShape);
    std::vector<Keyframe> keys;
    keys.reserve(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        auto at = ctx.Index(i);
        const Json& key = j[i];
        if (!key.is_array() || (key.size() != 2 && key.size() != 4)) return ctx.Error(kShape);
        float parts[4] = {0, 0, 0, 0};
        for (size_t k = 0; k < key.size(); ++k)
            if (const char* error = ReadFloat(key[k], parts[k]))
                return ctx.Error(key[k].is_number() ? error : kShape);
        // Times are compared after conversion to float, so two that round to the same float count
        // as one.
        for (const Keyframe& earlier : keys)
            if (earlier.time == parts[0])
                return ctx.Error("two keys at time " + std::to_string(parts[0]));
        keys.push_back({parts[0], parts[1], parts[2], parts[3]});
    }
    // Assigned only once every key has passed, so a refused list leaves the curve as it was.
    v = AnimationCurve(std::move(keys));
}

}  // namespace mobtown
