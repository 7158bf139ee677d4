/*
 * Compares curve evaluation with values that can be worked out by hand, then checks how scene data
 * is read into a curve. Keys hold a time, a value, an incoming and an outgoing slope; between two
 * keys the curve is a cubic Hermite segment, and outside them it holds the end value. The loading
 * test goes through the codec and a load context, which collects errors instead of throwing them.
 */
#include "platform/ui/curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/describe.h"

namespace mobtown {
namespace {

TEST(AnimationCurve, WithoutKeysEvaluatesZero) {
    const AnimationCurve empty;
    for (float t : {-1.0f, 0.0f, 0.5f, 7.0f}) EXPECT_EQ(empty.Evaluate(t), 0.0f);
}

TEST(AnimationCurve, OneKeyHoldsItsValueEverywhere) {
    // The slopes must not extend the curve: following the outgoing -3 would give 3.5 at time 2.5
    // instead of 5.
    const AnimationCurve curve({{2, 5, 3, -3}});
    for (float t : {-10.0f, 2.0f, 2.5f, 100.0f}) EXPECT_EQ(curve.Evaluate(t), 5.0f);
}

// A cubic Hermite segment reproduces any cubic from its end values and slopes, so a curve
// keyed on f(t) = t^3 - t with slopes f'(t) must follow f between its keys.
float Cubic(float t) {
    return t * t * t - t;
}
float Slope(float t) {
    return 3 * t * t - 1;
}

TEST(AnimationCurve, FollowsTheCubicItsKeysDescribe) {
    std::vector<Keyframe> keys;
    // The keys become (-1, 0), (0, 0) and (2, 6) with slopes 2, -1 and 11. The segments are 1 and
    // 2 long on purpose: slopes are per unit of time and must be scaled by the segment's length,
    // and a missing scale would show only in the second.
    for (float t : {-1.0f, 0.0f, 2.0f}) keys.push_back({t, Cubic(t), Slope(t), Slope(t)});
    const AnimationCurve inOrder(keys);
    // Keys may be given in any order, so this curve must match the ordered one.
    const AnimationCurve shuffled({keys[2], keys[0], keys[1]});
    for (float t : {-1.0f, -0.75f, -0.5f, -0.1f, 0.0f, 0.3f, 1.0f, 1.5f, 1.99f, 2.0f}) {
        SCOPED_TRACE(t);
        EXPECT_NEAR(inOrder.Evaluate(t), Cubic(t), 1e-5f);
        EXPECT_NEAR(shuffled.Evaluate(t), Cubic(t), 1e-5f);
    }
}

TEST(AnimationCurve, ClampsOutsideItsKeys) {
    const AnimationCurve curve({{-1, 0, 2, 2}, {0, 0, -1, -1}, {2, 6, 11, 11}});
    struct Case {
        float time, expected;
    };
    for (const Case& c : std::vector<Case>{{-3, 0}, {-1.0001f, 0}, {2.0001f, 6}, {50, 6}}) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(curve.Evaluate(c.time), c.expected);
    }
    // Comparisons with NaN are false, so range checks alone do not catch it; the 0 expected is the
    // first key's value.
    EXPECT_EQ(curve.Evaluate(NAN), 0.0f);  // 0/0 progress reads as the start
}

TEST(AnimationCurve, SegmentUsesTheOutSlopeOfItsStartAndTheInSlopeOfItsEnd) {
    // Up along t, then down again: the middle key arrives with slope 1 and leaves with -1.
    // The slopes outside the curve (100) must not matter.
    const AnimationCurve tent({{0, 0, 100, 1}, {1, 1, 1, -1}, {2, 0, -1, 100}});
    struct Case {
        float time, expected;
    };
    // With a rise of 1 over a length of 1 and slope 1 at both ends, the first segment is a
    // straight line. Had it taken the middle key's outgoing -1 for its end, time 0.5 would give
    // 0.125 + 0.5 + 0.125 = 0.75 instead of 0.5.
    for (const Case& c :
         std::vector<Case>{{0.25f, 0.25f}, {0.5f, 0.5f}, {1, 1}, {1.5f, 0.5f}, {1.75f, 0.25f}}) {
        SCOPED_TRACE(c.time);
        EXPECT_NEAR(tent.Evaluate(c.time), c.expected, 1e-6f);
    }
}

TEST(AnimationCurve, EaseInOutStartsAndEndsFlat) {
    const AnimationCurve ease = AnimationCurve::EaseInOut();
    ASSERT_EQ(ease.keys().size(), 2u);
    struct Case {
        float time, expected;
    };
    // Flat ends make the segment the smoothstep 3s^2 - 2s^3.
    for (const Case& c : std::vector<Case>{
             {0, 0}, {0.25f, 0.15625f}, {0.5f, 0.5f}, {0.75f, 0.84375f}, {1, 1}, {-1, 0}, {2, 1}}) {
        SCOPED_TRACE(c.time);
        EXPECT_NEAR(ease.Evaluate(c.time), c.expected, 1e-6f);
    }
    // The ease must never dip between neighbouring hundredths, which the few points above could
    // miss.
    float previous = 0;
    for (int i = 1; i <= 100; ++i) {
        const float v = ease.Evaluate(i / 100.0f);
        EXPECT_GE(v, previous);
        previous = v;
    }
    // The arguments are start time, start value, end time and end value. Time 2.5 is a quarter of
    // the way from 2 to 4, so the value is 10 + 10 * 0.15625 = 11.5625.
    const AnimationCurve scaled = AnimationCurve::EaseInOut(2, 10, 4, 20);
    EXPECT_NEAR(scaled.Evaluate(3), 15, 1e-5f);
    EXPECT_NEAR(scaled.Evaluate(2.5f), 10 + 10 * 0.15625f, 1e-5f);
}

// Scene data writes a curve as its keys.
TEST(AnimationCurve, SceneDataGivesKeysInAnyOrderAndNamesWhatIsWrong) {
    const auto load = [](const char* text, AnimationCurve& curve) {
        LoadContext ctx("scene.json");
        // The location begins each message, and the loader adds the index of the bad key to it, as
        // the cases below expect.
        ctx.SetLocation("/Wheel:FortuneWheelConfig.animationCurve");
        Codec<AnimationCurve>::Load(curve, Json::parse(text), ctx);
        return ctx.Errors();
    };
    AnimationCurve curve;
    // A key may leave out both slopes, but a key of three numbers is refused below.
    EXPECT_TRUE(load("[[1, 1, 0, 0], [0, 0], [0.5, 0.8, 1, 1]]", curve).empty());
    ASSERT_EQ(curve.keys().size(), 3u);
    EXPECT_EQ(curve.keys()[0].time, 0);
    EXPECT_EQ(curve.keys()[1].inTangent, 1);
    EXPECT_NEAR(curve.Evaluate(0.5f), 0.8f, 1e-6f);
    // Reading a curve back through the codec gives its number of keys, not the keys themselves.
    EXPECT_EQ(Codec<AnimationCurve>::Read(curve).number, 3);

    struct Case {
        const char* text;
        const char* error;
    };
    // The index in a message is the key's place in the written list, not its place by time: the
    // second key at time 0 is reported as [2]. The value 1e300 fits a double but not a float, so
    // it must be refused rather than become infinite.
    for (const Case& c :
         std::vector<Case>{{"{\"keys\": []}", "expected a list of keys"},
                           {"[[0, 0, 1]]", "animationCurve[0]: expected a list of keys"},
                           {"[[0, \"a\"]]", "animationCurve[0]: expected a list of keys"},
                           {"[[0, 0], [1, 1], [0, 2]]", "animationCurve[2]: two keys at time 0"},
                           {"[[0, 1e300]]", "32-bit float range"}}) {
        SCOPED_TRACE(c.text);
        AnimationCurve kept = AnimationCurve::EaseInOut();
        std::vector<std::string> errors = load(c.text, kept);
        // Exactly one error per bad list; the assertion also protects the access to errors[0]
        // below.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
        EXPECT_EQ(kept.keys().size(), 2u) << "a bad list changes nothing";
    }
}

}  // namespace
}  // namespace mobtown
