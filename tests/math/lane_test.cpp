/*
 * Tests lane masks and four-lane reductions. A mask lane counts as set when any of its bits is
 * nonzero, so -0, denormals and NaN are set. lane_mask_any ORs the bit patterns of eight lanes
 * into one word, and any_set must agree with that word being nonzero. The sum and maximum
 * reductions are checked with cases whose results depend on the order in which lanes are paired.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "math/aligned_array.h"
#include "math/lane_reductions.h"
#include "tests/math/float_bits.h"

namespace {

using math_test::bits;
using math_test::nan;
using math_test::same_float;
using sse_vector::aligned_array;

// Reinterprets raw bits as a float, so that a mask can hold patterns no arithmetic would produce.
float pattern(uint32_t word) {
    return std::bit_cast<float>(word);
}

TEST(LaneMask, LaneIsSetWhenItsPatternIsNotAllZeros) {
    struct {
        const char* name;
        aligned_array<4, float, 16> mask;
        bool set;
    } const cases[] = {
        {"all +0", {{0.0f, 0.0f, 0.0f, 0.0f}}, false},
        {"one -0", {{0.0f, 0.0f, -0.0f, 0.0f}}, true},
        {"smallest denormal", {{0.0f, pattern(1), 0.0f, 0.0f}}, true},
        {"NaN", {{0.0f, 0.0f, 0.0f, nan}}, true},
        {"lane 0 only", {{1.0f, 0.0f, 0.0f, 0.0f}}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.mask.any_set(), c.set) << c.name;
    }
}

TEST(LaneMask, EightLaneReductionOrsEveryPattern) {
    struct {
        const char* name;
        aligned_array<8, float, 16> mask;
        uint32_t word;
    } const cases[] = {
        {"all +0", {{}}, 0u},
        {"only lane 7", {{0, 0, 0, 0, 0, 0, 0, -0.0f}}, 0x80000000u},
        {"only lane 0", {{pattern(0x5u), 0, 0, 0, 0, 0, 0, 0}}, 0x5u},
        {"both halves",
         {{pattern(0x1u), 0, 0, 0, 0, pattern(0x100u), 0, pattern(0x10000u)}},
         0x10101u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sse_vector::lane_mask_any(c.mask), c.word) << c.name;
        EXPECT_EQ(c.mask.any_set(), c.word != 0) << c.name;
    }
}

TEST(LaneMask, OrOfTwoLanesCombinesTheirBitPatterns) {
    EXPECT_EQ(bits(sse_vector::lane_mask_or(-0.0f, 0.0f)), 0x80000000u);
    EXPECT_EQ(bits(sse_vector::lane_mask_or(0.0f, 0.0f)), 0u);
    // 1.0 and 2.0 have the IEEE patterns 0x3F800000 and 0x40000000; their OR is not a sum of the
    // values.
    EXPECT_EQ(bits(sse_vector::lane_mask_or(1.0f, 2.0f)), 0x3F800000u | 0x40000000u);
}

TEST(LaneMask, CopyToCopiesEveryLaneAndReturnsTheDestination) {
    const aligned_array<8, float, 16> source = {{1, 2, 3, 4, 5, 6, 7, -0.0f}};
    aligned_array<8, float, 16> destination = {};
    EXPECT_EQ(source.copy_to(&destination), &destination);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(bits(destination[i]), bits(source[i]));
    }
}

// The rows fit ((x0+x1)+(x2+x3)). In the second row, 1e8+1 and -1e8+1 each round away the 1,
// giving 0. In the third row, the big values cancel first and 2 is left.
TEST(LaneReductions, SumPairsNeighbouringLanesFirst) {
    struct {
        aligned_array<4, float, 16> x;
        float sum;
    } const cases[] = {
        {{{1, 2, 3, 4}}, 10.0f},
        // (1e8 + 1) rounds back to 1e8, and so does (−1e8 + 1): the ones are lost.
        {{{1e8f, 1, -1e8f, 1}}, 0.0f},
        {{{1e8f, -1e8f, 1, 1}}, 2.0f},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(same_float(sse_vector::horizontal_sum4(c.x), c.sum));
    }
}

// The rows fit max(max(x0,x1), max(x2,x3)) with pair_max, which returns the second operand. A NaN
// in lane 0 or lane 1 is replaced by the later comparison with 3. A NaN in lane 3 is the second
// operand at both steps, so it survives.
TEST(LaneReductions, MaximumTakesTheSecondOperandOnNanAndTies) {
    struct {
        const char* name;
        aligned_array<4, float, 16> x;
        float max;
    } const cases[] = {
        {"NaN in lane 1", {{1, nan, 2, 3}}, 3.0f},
        {"NaN in lane 0", {{nan, 1, 2, 3}}, 3.0f},
        // A NaN in the second pair is passed on by both later steps.
        {"NaN in lane 3", {{1, 2, 3, nan}}, nan},
        {"signed zeros", {{0.0f, -0.0f, -0.0f, 0.0f}}, 0.0f},
        {"signed zeros swapped", {{-0.0f, 0.0f, 0.0f, -0.0f}}, -0.0f},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(same_float(sse_vector::horizontal_max4(c.x), c.max)) << c.name;
    }
}

}  // namespace
