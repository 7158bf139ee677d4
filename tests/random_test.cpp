/*
 * Checks the random source in two ways: exact sequences for given seeds, and the bounds and spread
 * of large numbers of draws. Each test gets its own generator from the fixture. The tests that
 * judge spread seed it first, so they see the same draws on each run and their tolerances cannot
 * fail by chance now and then. A change to how draws are made can still move those results, and it
 * breaks the recorded sequences first.
 */
#include "platform/device/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace mobtown {
namespace {

// A mix of every kind of draw, as a run makes them.
std::vector<double> Draws(Random& random, int count) {
    // A double holds these ints and floats exactly, so two runs can be compared with plain
    // equality.
    std::vector<double> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(random.Range(0, 12));
        out.push_back(random.Range(0.0f, 360.0f));
        out.push_back(random.value());
    }
    return out;
}

class RandomTest : public ::testing::Test {
  protected:
    Random random;  // a fresh run's
};

TEST_F(RandomTest, ASeedGivesOneSequence) {
    random.Seed(42);
    const std::vector<double> first = Draws(random, 50);
    // Seeding with 7 in between shows that going back to 42 restarts the sequence whatever was
    // drawn before. The last check rules out a Seed that resets but ignores its number.
    random.Seed(7);
    const std::vector<double> other = Draws(random, 50);
    random.Seed(42);
    EXPECT_EQ(Draws(random, 50), first);
    EXPECT_NE(other, first);
}

TEST_F(RandomTest, SequenceIsXoshiro256StarStarSeededBySplitMix64) {
    // Reference values from an independent implementation of the published algorithms
    // (the low 30 bits of each output: a span of 2^30 needs no rejection). Recorded
    // play-throughs rely on these staying the same with every compiler.
    struct Case {
        std::uint64_t seed;
        std::vector<int> expected;
    };
    // Seed 0 matters because xoshiro would give zeros forever from an all-zero state; SplitMix64
    // spreads the seed into a usable one.
    const std::vector<Case> cases = {
        {0, {192279220, 156648746, 154396384, 640494892, 528756313, 434883274}},
        {12345, {23123099, 933660870, 424989576, 244768819, 760333896, 533008260}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        // Seeded anew for each case, as the expected numbers are the first six draws after
        // seeding.
        random.Seed(c.seed);
        std::vector<int> drawn;
        for (size_t i = 0; i < c.expected.size(); ++i) drawn.push_back(random.Range(0, 1 << 30));
        EXPECT_EQ(drawn, c.expected);
    }
}

TEST_F(RandomTest, WholeNumbersStayInTheirRangeAndReachEveryValue) {
    struct Case {
        int min, maxExclusive;
        bool everyValue;  // small spans: each value must come up
    };
    // From INT_MIN to INT_MAX the span is 4294967295, more than an int can hold, so Range must
    // work it out in a wider type.
    const std::vector<Case> cases = {
        {0, 12, true},
        {-5, 5, true},
        {10, 11, true},
        {INT_MAX - 3, INT_MAX, true},
        {INT_MIN, INT_MAX, false},
        {0, 2000000000, false},
    };
    random.Seed(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.maxExclusive));
        // The subtraction is made just for the small spans, since it would overflow for the
        // widest. Otherwise the list is empty, and all_of is true for an empty list.
        std::vector<bool> seen(c.everyValue ? c.maxExclusive - c.min : 0, false);
        for (int i = 0; i < 2000; ++i) {
            const int v = random.Range(c.min, c.maxExclusive);
            // These must be ASSERT: a value out of range would otherwise go on to index outside
            // seen. For -5 to 5, the draw -5 marks slot 0 and 4 marks slot 9.
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.maxExclusive);
            if (c.everyValue) seen[v - c.min] = true;
        }
        EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](bool b) { return b; }));
    }
}

TEST_F(RandomTest, EmptyOrReversedWholeRangeGivesItsMinimum) {
    // A reversed pair is not swapped: 7 and 3 give 7.
    for (auto [min, max] : std::vector<std::pair<int, int>>{{5, 5}, {7, 3}, {0, INT_MIN}}) {
        EXPECT_EQ(random.Range(min, max), min);
    }
}

TEST_F(RandomTest, TwelveStopsComeUpEvenly) {
    random.Seed(99);
    std::vector<int> counts(12, 0);
    for (int i = 0; i < 12000; ++i) ++counts[random.Range(0, 12)];
    for (int stop = 0; stop < 12; ++stop) {
        SCOPED_TRACE(stop);
        // Each count has a standard deviation of sqrt(12000 * 1/12 * 11/12), about 30.
        EXPECT_NEAR(counts[stop], 1000, 150);  // 5 standard deviations
    }
}

TEST_F(RandomTest, RealNumbersStayInsideBothBounds) {
    struct Case {
        float a, b;
    };
    random.Seed(5);
    // Unlike whole numbers, real bounds may come in either order: 3 and 1 draw between 1 and 3.
    // Equal bounds must give exactly that number.
    for (const Case& c : std::vector<Case>{{0, 360}, {0.1f, 0.3f}, {3, 1}, {-1, 1}, {5, 5}}) {
        SCOPED_TRACE(std::to_string(c.a) + ".." + std::to_string(c.b));
        const float lo = std::min(c.a, c.b), hi = std::max(c.a, c.b);
        float smallest = hi, largest = lo;
        for (int i = 0; i < 5000; ++i) {
            const float v = random.Range(c.a, c.b);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
            smallest = std::min(smallest, v);
            largest = std::max(largest, v);
        }
        // The draws must come within a hundredth of the span of each end: for 0 to 360, at or
        // below 3.6 and at or above 356.4.
        EXPECT_LE(smallest, lo + (hi - lo) * 0.01f);
        EXPECT_GE(largest, hi - (hi - lo) * 0.01f);
    }
}

TEST_F(RandomTest, ValueCoversZeroToOne) {
    random.Seed(11);
    float smallest = 1, largest = 0;
    double sum = 0;
    for (int i = 0; i < 20000; ++i) {
        const float v = random.value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        smallest = std::min(smallest, v);
        largest = std::max(largest, v);
        sum += v;
    }
    EXPECT_LT(smallest, 0.001f);
    EXPECT_GT(largest, 0.999f);
    // The mean of 20000 even draws has a standard deviation of about 0.002, so 0.01 is roughly
    // five of them.
    EXPECT_NEAR(sum / 20000, 0.5, 0.01);
}

}  // namespace
}  // namespace mobtown
