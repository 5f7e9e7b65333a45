/*
 * Runs the random module against scripted generator output. Script installs a source that hands
 * back a fixed list of 32-bit words and counts how many were taken. Each Script must be destroyed
 * before the next is made, since its destructor restores the normal generator. Exact cases check
 * how a word becomes a real in [0, 1), how real and integer ranges handle swapped, equal and
 * extreme bounds, and how chance compares with p. Unscripted cases check spread statistically with
 * wide margins.
 */
#include "engine/random.h"
#include "engine/testing.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace rnd = yox::random;

// Replays a fixed list of generator outputs and counts how many were taken.
class Script {
public:
    explicit Script(std::vector<std::uint32_t> outputs) : outputs_(std::move(outputs)) {
        // The installed source refers to this object, so the Script must outlive every draw made
        // while it is installed. Once the list runs out, each further draw records a failure and
        // gets 0.
        rnd::testing::set_source([this] {
            if (taken_ == outputs_.size()) {
                ADD_FAILURE() << "script exhausted";
                return std::uint32_t{0};
            }
            return outputs_[taken_++];
        });
    }
    ~Script() { rnd::testing::reset_source(); }
    std::size_t taken() const { return taken_; }

private:
    std::vector<std::uint32_t> outputs_;
    std::size_t taken_ = 0;
};

constexpr float below_one = 0.99999994f;  // 1 - 2^-24, the largest u

TEST(RandomUnit, MapsEachOutputToItsRealAndRedrawsWhenItRoundsToOne) {
    struct Case {
        std::vector<std::uint32_t> outputs;
        float u;
        std::size_t taken;
    };
    // As a float, 0xFFFFFF7F rounds down to 0xFFFFFF00 and 0xFFFFFF80 rounds up to 2^32. In the
    // last case, 0xFFFFFFFF and 0xFFFFFFC0 both round up, so only the third word, 0, is kept.
    const Case cases[] = {
        {{0u}, 0.0f, 1},
        {{1u}, 0x1p-32f, 1},
        {{0x40000000u}, 0.25f, 1},
        {{0x80000000u}, 0.5f, 1},
        {{0xFFFFFF00u}, below_one, 1},
        {{0xFFFFFF7Fu}, below_one, 1},           // rounds down to the last float below 2^32
        {{0xFFFFFF80u, 0x40000000u}, 0.25f, 2},  // rounds up to 2^32, so 1.0: drawn again
        {{0xFFFFFFFFu, 0xFFFFFFC0u, 0u}, 0.0f, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outputs.front());
        Script script(c.outputs);
        EXPECT_EQ(rnd::between(0.0f, 1.0f), c.u);
        EXPECT_EQ(script.taken(), c.taken);
    }
}

TEST(RandomBetween, RealNeverReachesTheUpperBound) {
    struct Case {
        float a, b;
    };
    // low + (high - low) * (1 - 2^-24) rounds to high for all but the last two ranges
    const Case cases[] = {{1.0f, 2.0f},   {2.0f, 1.0f}, {3.0f, 4.0f}, {10.0f, 11.0f},
                          {-2.0f, -1.0f}, {0.0f, 1.0f}, {-1.0f, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ", " << c.b);
        const float high = std::max(c.a, c.b);
        // 0xFFFFFF00 gives the largest u. The result must still fall below high, and within 0.1%
        // of the range beneath it.
        Script script({0xFFFFFF00u});
        const float value = rnd::between(c.a, c.b);
        EXPECT_LT(value, high);
        EXPECT_GT(value, high - 0.001f * (high - std::min(c.a, c.b)));
    }
}

TEST(RandomBetween, RealStartsAtTheSmallerBoundWhateverTheOrder) {
    for (auto [a, b, low] :
         {std::tuple{2.0f, 5.0f, 2.0f}, {5.0f, 2.0f, 2.0f}, {-1.0f, -4.0f, -4.0f}}) {
        // For (5, 2), the second draw gives 2 + 3 × 0.5 = 3.5.
        Script script({0u, 0x80000000u});
        EXPECT_EQ(rnd::between(a, b), low);
        EXPECT_EQ(rnd::between(a, b), low + (std::max(a, b) - low) * 0.5f);
    }
}

TEST(RandomBetween, EqualRealBoundsGiveTheBoundAndStillTakeAnOutput) {
    // Each call takes one output even though the range is empty, which the count of 2 confirms.
    Script script({0xFFFFFF00u, 0u});
    EXPECT_EQ(rnd::between(1.5f, 1.5f), 1.5f);
    EXPECT_EQ(rnd::between(1.5f, 1.5f), 1.5f);
    EXPECT_EQ(script.taken(), 2u);
}

TEST(RandomRandom, RealRunsFromZeroTowardX) {
    Script script({0u, 0x80000000u, 0xFFFFFF00u, 0u, 0xFFFFFF00u});
    EXPECT_EQ(rnd::random(8.0f), 0.0f);
    EXPECT_EQ(rnd::random(8.0f), 4.0f);
    EXPECT_LT(rnd::random(8.0f), 8.0f);
    // For a negative x the range runs from x up to 0, so u = 0 gives -4.
    EXPECT_EQ(rnd::random(-4.0f), -4.0f);
    EXPECT_LT(rnd::random(-4.0f), 0.0f);
}

TEST(RandomChance, ComparesOneDrawWithP) {
    struct Case {
        std::uint32_t output;
        float p;
        bool expected;
    };
    // True only when u < p. 0x40000000 is exactly 0.25 and fails against p = 0.25, while
    // 0x3FFFFF00, just below it, passes. Since u never reaches 1, p = 1 always passes.
    const Case cases[] = {
        {0u, 0.0f, false},           {0u, -1.0f, false},          {0xFFFFFF00u, 1.0f, true},
        {0xFFFFFF00u, 2.0f, true},   {0x40000000u, 0.25f, false}, {0x3FFFFF00u, 0.25f, true},
        {0x80000000u, 0.25f, false}, {0u, 0.25f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.output << " p=" << c.p);
        Script script({c.output});
        EXPECT_EQ(rnd::chance(c.p), c.expected);
        EXPECT_EQ(script.taken(), 1u);
    }
}

TEST(RandomChance, ZeroAndOneAreConstantAndAQuarterIsAboutAQuarter) {
    int quarter_hits = 0;
    for (int i = 0; i < 4000; ++i) {
        ASSERT_FALSE(rnd::chance(0.0f));
        ASSERT_TRUE(rnd::chance(1.0f));
        quarter_hits += rnd::chance(0.25f) ? 1 : 0;
    }
    // The expected count is 1000 with a standard deviation of about 27, so ±150 is more than 5
    // sigma.
    EXPECT_GT(quarter_hits, 850);
    EXPECT_LT(quarter_hits, 1150);
}

TEST(RandomChance, FairCoinGivesBothSidesEvenly) {
    int heads = 0;
    for (int i = 0; i < 4000; ++i) heads += rnd::chance() ? 1 : 0;
    // The mean is 2000 with a standard deviation of about 32.
    EXPECT_GT(heads, 1800);
    EXPECT_LT(heads, 2200);
}

// Every integer of the range, and no other, about equally often.
void expect_uniform_over(int (*draw)(), int low, int high) {
    std::map<int, int> seen;
    const int per_value = 1000;
    const int values = high - low + 1;
    for (int i = 0; i < per_value * values; ++i) ++seen[draw()];
    // Each value must appear at least once. Combined with the bound checks below, this means
    // nothing outside [low, high] was drawn.
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(values));
    for (const auto& [value, count] : seen) {
        EXPECT_GE(value, low);
        EXPECT_LE(value, high);
        // With 1000 expected per value, the ±200 margin is about 6 standard deviations.
        EXPECT_GT(count, per_value * 8 / 10) << "value " << value;
        EXPECT_LT(count, per_value * 12 / 10) << "value " << value;
    }
}

TEST(RandomInt, RangesIncludeBothEndsWhateverTheOrder) {
    {
        SCOPED_TRACE("between(3, 1)");
        expect_uniform_over([] { return rnd::between(3, 1); }, 1, 3);
    }
    {
        SCOPED_TRACE("between(-2, 2)");
        expect_uniform_over([] { return rnd::between(-2, 2); }, -2, 2);
    }
    {
        SCOPED_TRACE("random(4)");
        expect_uniform_over([] { return rnd::random(4); }, 0, 4);
    }
    {
        SCOPED_TRACE("random(-2)");
        expect_uniform_over([] { return rnd::random(-2); }, -2, 0);
    }
}

TEST(RandomInt, EqualBoundsGiveTheBound) {
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(rnd::between(7, 7), 7);
        ASSERT_EQ(rnd::random(0), 0);
    }
}

TEST(RandomInt, TheWholeIntRangeIsDrawnWithoutOverflow) {
    std::set<int> seen;
    int negative = 0;
    for (int i = 0; i < 200; ++i) {
        // The span from INT32_MIN to INT32_MAX holds 2^32 values, more than an int can count. Here
        // 200 draws should be almost all distinct and about half negative.
        const int v = rnd::between(INT32_MAX, INT32_MIN);
        seen.insert(v);
        negative += v < 0 ? 1 : 0;
    }
    EXPECT_GT(seen.size(), 190u);  // not stuck at an end
    EXPECT_GT(negative, 60);
    EXPECT_LT(negative, 140);
}

TEST(RandomReal, FillsTheHalfOpenRange) {
    float lowest = 10.0f, highest = -10.0f;
    for (int i = 0; i < 20000; ++i) {
        const float v = rnd::between(5.0f, 2.0f);
        ASSERT_GE(v, 2.0f);
        ASSERT_LT(v, 5.0f);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    // In 20000 draws over a width of 3, both ends should be approached within 0.01.
    EXPECT_LT(lowest, 2.01f);
    EXPECT_GT(highest, 4.99f);
}

// What the seam is for: code that draws numbers replays exactly under the same script.
TEST(RandomSeam, ScriptedOutputsMakeEveryKindOfDrawRepeatable) {
    // Each run starts the same linear congruential source from the same state, so both runs must
    // yield identical sequences. Twenty rounds of three draws take at least 60 outputs.
    const auto run = [] {
        std::uint32_t state = 12345u;
        std::size_t calls = 0;
        rnd::testing::set_source([&] {
            ++calls;
            state = state * 1664525u + 1013904223u;
            return state;
        });
        std::vector<float> out;
        for (int i = 0; i < 20; ++i) {
            out.push_back(static_cast<float>(rnd::between(1, 6)));
            out.push_back(rnd::between(-1.0f, 1.0f));
            out.push_back(rnd::chance() ? 1.0f : 0.0f);
        }
        rnd::testing::reset_source();
        EXPECT_GE(calls, 60u);
        return out;
    };
    const auto first = run();
    // The source has been reset by now, so this draw uses the normal generator.
    rnd::between(0, 100);  // the generator moving in between changes nothing
    EXPECT_EQ(run(), first);
}

TEST(RandomSeam, ResetReturnsToTheGenerator) {
    {
        Script script({0u});
        // The Script is destroyed at the end of this block. The 100 draws that follow would
        // otherwise exhaust it and all read 0.
        EXPECT_EQ(rnd::between(0.0f, 1.0f), 0.0f);
    }
    std::set<float> values;
    for (int i = 0; i < 100; ++i) values.insert(rnd::between(0.0f, 1.0f));
    EXPECT_GT(values.size(), 90u);
}

}  // namespace
