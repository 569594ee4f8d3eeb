#include "math/float_helpers.h"

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cmath>
#include <thread>

#include "math/lane_reductions.h"
#include "math/random15.h"
#include "tests/math/float_bits.h"

namespace {

using math_test::infinity;
using math_test::nan;
using math_test::same_float;

// Relative error bound of the processor's reciprocal estimate.
constexpr float reciprocal_tolerance = 1.5f / 4096.0f;

struct pair_case {
    float a;
    float b;
    float expected;
};

// The larger of two floats returns the second operand on ties and NaN, whichever helper.
TEST(FloatHelpers, MaxReturnsSecondOperandOnTiesAndNan) {
    const pair_case cases[] = {
        {1.0f, 2.0f, 2.0f},    {2.0f, 1.0f, 2.0f},
        {-1.0f, -2.0f, -1.0f}, {3.0f, 3.0f, 3.0f},
        {0.0f, -0.0f, -0.0f},  {-0.0f, 0.0f, 0.0f},
        {1.0f, nan, nan},      {nan, 1.0f, 1.0f},
        {infinity, nan, nan},  {nan, -infinity, -infinity},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(same_float(float_max(c.a, c.b), c.expected)) << c.a << ", " << c.b;
        EXPECT_TRUE(same_float(sse_vector::pair_max(c.a, c.b), c.expected)) << c.a << ", " << c.b;
    }
}

TEST(FloatHelpers, MinReturnsSecondOperandOnTiesAndNan) {
    const pair_case cases[] = {
        {1.0f, 2.0f, 1.0f},  {2.0f, 1.0f, 1.0f}, {3.0f, 3.0f, 3.0f}, {0.0f, -0.0f, -0.0f},
        {-0.0f, 0.0f, 0.0f}, {1.0f, nan, nan},   {nan, 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(same_float(float_min(c.a, c.b), c.expected)) << c.a << ", " << c.b;
    }
}

TEST(FloatHelpers, ApproximateReciprocalIsTheProcessorEstimate) {
    for (const float s : {4.0f, 1.0f, 3.0f, -7.5f, 1e-20f, 12345.678f}) {
        const float r = approximate_reciprocal(s);
        EXPECT_TRUE(same_float(r, _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(s)))));
        EXPECT_LE(std::fabs(r - 1.0f / s), reciprocal_tolerance * std::fabs(1.0f / s)) << s;
    }
    EXPECT_TRUE(same_float(approximate_reciprocal(0.0f), infinity));
    EXPECT_TRUE(same_float(approximate_reciprocal(-0.0f), -infinity));
}

// The seed whose next value is r: the state after the step is r << 16.
uint32_t seed_giving(int32_t r) {
    // Inverse of the multiplier modulo 2^32 by Newton's iteration.
    uint32_t inverse = 214013u;
    for (int i = 0; i < 5; ++i) {
        inverse *= 2u - 214013u * inverse;
    }
    const uint32_t next_state = static_cast<uint32_t>(r) << 16;
    return (next_state - 2531011u) * inverse;
}

TEST(Random15, UnseededThreadStartsFromSeedOneAndKeepsItsOwnState) {
    seed_random15(12345);
    int32_t first[3] = {};
    std::thread fresh([&first] {
        for (int32_t& value : first) {
            value = random15();
        }
    });
    fresh.join();
    // From seed 1 by hand: the states 2745024, 3357800067 and 415139642, shifted right by 16
    // and cut to 15 bits.
    EXPECT_EQ(first[0], 41);
    EXPECT_EQ(first[1], 18467);
    EXPECT_EQ(first[2], 6334);

    // This thread's sequence went on unaffected by the other thread.
    seed_random15(12345);
    const int32_t expected = random15();
    seed_random15(12345);
    std::thread([] { random15(); }).join();
    EXPECT_EQ(random15(), expected);
}

TEST(Random15, ValuesStayWithinFifteenBits) {
    seed_random15(7);
    int32_t lowest = random15_max;
    int32_t highest = 0;
    for (int i = 0; i < 200000; ++i) {
        const int32_t value = random15();
        lowest = value < lowest ? value : lowest;
        highest = value > highest ? value : highest;
    }
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, random15_max);
}

TEST(FloatHelpers, RandomInRangeReachesLowerBoundButNeverUpper) {
    ASSERT_EQ((seed_random15(seed_giving(0)), random15()), 0);
    ASSERT_EQ((seed_random15(seed_giving(32767)), random15()), 32767);
    struct {
        float a;
        float b;
        int32_t r;
        float expected;
    } const cases[] = {
        {0.0f, 1.0f, 0, 0.0f},
        {0.0f, 1.0f, 32767, 0.999969482421875f},
        // Swapped bounds mirror the range: it reaches 1, never 0.
        {1.0f, 0.0f, 0, 1.0f},
        {1.0f, 0.0f, 32767, 3.0517578125e-05f},
        {-1.0f, 1.0f, 0, -1.0f},
        {-1.0f, 1.0f, 32767, 0.99993896484375f},
        {2.0f, 2.0f, 0, 2.0f},
        {2.0f, 2.0f, 32767, 2.0f},
    };
    for (const auto& c : cases) {
        seed_random15(seed_giving(c.r));
        EXPECT_TRUE(same_float(random_in_range(c.a, c.b), c.expected))
            << c.a << ".." << c.b << " r=" << c.r;
        // A draw of the caller's own maps the same way.
        EXPECT_TRUE(same_float(random_in_range(c.a, c.b, c.r), c.expected))
            << c.a << ".." << c.b << " r=" << c.r << " drawn by the caller";
    }
}

TEST(FloatHelpers, LinearMapMapsBetweenIntervalsUnchecked) {
    EXPECT_EQ(linear_map(5.0f, 0.0f, 100.0f, 0.0f, 10.0f), 50.0f);
    EXPECT_EQ(linear_map(-0.5f, 2.0f, 4.0f, -1.0f, 0.0f), 3.0f);
    EXPECT_EQ(linear_map(0.25f, 3.0f, 7.0f, 0.0f, 1.0f), 4.0f);
    // An empty source interval divides by zero.
    EXPECT_TRUE(same_float(linear_map(5.0f, 0.0f, 100.0f, 3.0f, 3.0f), infinity));
    EXPECT_TRUE(std::isnan(linear_map(3.0f, 0.0f, 100.0f, 3.0f, 3.0f)));
}

}  // namespace

namespace {

TEST(FloatExp, RoundsTheExtendedResultOnceAndSaturates) {
    // Against the double result rounded to float: the two agree except within a hair of a
    // rounding boundary, which these points are not.
    for (float x : {-20.5f, -1.0f, -0.25f, 0.0f, 0.5f, 1.0f, 2.302585f, 10.0f, 80.0f}) {
        EXPECT_EQ(ai::exp(x), static_cast<float>(std::exp(static_cast<double>(x)))) << x;
    }
    EXPECT_EQ(ai::exp(0.0f), 1.0f);
    EXPECT_EQ(ai::exp(89.0f), HUGE_VALF);
    EXPECT_EQ(ai::exp(1e30f), HUGE_VALF);
    EXPECT_EQ(ai::exp(-1e30f), 0.0f);
    EXPECT_EQ(ai::exp(-INFINITY), 0.0f);
    EXPECT_TRUE(std::isnan(ai::exp(NAN)));
    EXPECT_GT(ai::exp(-100.0f), 0.0f);  // a denormal result is kept
}

}  // namespace
