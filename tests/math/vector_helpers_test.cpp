/*
 * Checks the SSE float helpers on 16-byte aligned arrays: the eight-lane horizontal sum and
 * maximum, the tail fill, the broadcasts, the 4×8 outer product and the four-float block copy.
 * Each test starts from known contents and checks every float afterwards, so a helper that writes
 * too few or too many floats fails. Where signed zeros or NaN matter, the checks compare bit
 * patterns or use same_float, since == cannot tell -0 from +0 and never holds for NaN.
 */
#include "math/vector_helpers.h"

#include <gtest/gtest.h>

#include "math/broadcast.h"
#include "tests/math/float_bits.h"

namespace {

using math_test::bits;
using math_test::nan;
using math_test::same_float;
using sse_vector::aligned_array;

// Float i gets i + 0.5, so the values run 0.5 to 31.5, all distinct and none zero. A float that a
// helper should leave alone can then be checked against its old value.
aligned_array<32, float, 16> numbered32() {
    aligned_array<32, float, 16> v;
    for (int i = 0; i < 32; ++i) {
        v[i] = static_cast<float>(i) + 0.5f;
    }
    return v;
}

TEST(VectorHelpers, HorizontalSum8AddsTheHalvesLaneByLaneFirst) {
    struct {
        aligned_array<8, float, 16> x;
        float sum;
    } const cases[] = {
        // The halves cancel before the lanes are summed.
        {{{1e8f, 1, 1, 1, -1e8f, 1, 1, 1}}, 6.0f},
        // Here lanes 0 and 1 lose their ones against ±1e8 instead.
        {{{1e8f, -1e8f, 1, 1, 1, 1, 1, 1}}, 4.0f},
        {{{1, 2, 3, 4, 5, 6, 7, 8}}, 36.0f},
    };
    for (const auto& c : cases) {
        // The result starts at -1, which no case expects, so a helper that never writes its result
        // fails the check.
        float sum = -1.0f;
        sse_vector::horizontal_sum8(c.x, &sum);
        EXPECT_TRUE(same_float(sum, c.sum));
    }
}

TEST(VectorHelpers, HorizontalMax8TakesTheSecondOperandOnNanAndTies) {
    struct {
        const char* name;
        aligned_array<8, float, 16> x;
        float max;
    } const cases[] = {
        {"largest in the upper half", {{1, 2, 3, 4, 5, 9, 7, 8}}, 9.0f},
        {"largest in the lower half", {{1, 9, 3, 4, 5, 6, 7, 8}}, 9.0f},
        // The packed maximum returns the upper lane when the lower one is NaN ...
        {"NaN in the lower half", {{nan, nan, nan, nan, 1, 2, 3, 4}}, 4.0f},
        // ... and passes a NaN of the upper half on.
        {"NaN in the upper half", {{1, 2, 3, 4, nan, nan, nan, nan}}, nan},
        {"+0 below, -0 above", {{0.0f, 0.0f, 0.0f, 0.0f, -0.0f, -0.0f, -0.0f, -0.0f}}, -0.0f},
        {"-0 below, +0 above", {{-0.0f, -0.0f, -0.0f, -0.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, 0.0f},
    };
    for (const auto& c : cases) {
        float max = -1.0f;
        sse_vector::horizontal_max8(c.x, &max);
        EXPECT_TRUE(same_float(max, c.max)) << c.name;
    }
}

TEST(VectorHelpers, FillTailBlocksWritesFloats12To31Only) {
    aligned_array<32, float, 16> v = numbered32();
    // The block holds -0 and NaN, so the copies are compared by bits. Since 12 is a multiple of 4,
    // float i must equal block[i % 4].
    const aligned_array<4, float, 16> block = {{-1.0f, -2.0f, -0.0f, nan}};
    sse_vector::fill_tail_blocks(v, block.data);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(v[i], static_cast<float>(i) + 0.5f) << i;
    }
    for (int i = 12; i < 32; ++i) {
        EXPECT_EQ(bits(v[i]), bits(block[i % 4])) << i;
    }
}

TEST(VectorHelpers, BroadcastLeavesNoFloatWithAnotherValue) {
    aligned_array<32, float, 16> v = numbered32();
    // -0.0 is the sign bit alone, 0x80000000. Comparing bits keeps a +0 from passing.
    sse_vector::broadcast32(-0.0f, v);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(bits(v[i]), 0x80000000u) << i;
    }
    const aligned_array<4, float, 16> four = sse_vector::broadcast4(2.5f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(four[i], 2.5f);
    }
}

TEST(VectorHelpers, OuterProductRowIsTheVectorTimesItsScalar) {
    const aligned_array<4, float, 16> scalars = {{1.0f, -2.0f, 0.1f, 0.0f}};
    const aligned_array<8, float, 16> v = {{1, 2, 3, 4, 5, 6, 7, -8}};
    aligned_array<32, float, 16> rows = numbered32();
    // The rows are stored row by row: row i is v times scalars[i], at floats 8i to 8i + 7, so all
    // 32 floats of the prefilled array get overwritten.
    sse_vector::outer_product_4x8(scalars, v, rows);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 8; ++j) {
            EXPECT_TRUE(same_float(rows[8 * i + j], v[j] * scalars[i])) << i << "," << j;
        }
    }
    EXPECT_EQ(bits(rows[31]), 0x80000000u);  // −8 × 0 is −0
}

TEST(VectorHelpers, CopyBlock4CopiesOneHalfOfAVector) {
    aligned_array<8, float, 16> destination = {{1, 2, 3, 4, 5, 6, 7, 8}};
    const aligned_array<4, float, 16> source = {{-1, -2, -0.0f, nan}};
    // Writing at data + 4 fills the upper half only, so the lower half must still hold 1 to 4.
    sse_vector::copy_block4(destination.data + 4, source.data);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(destination[i], static_cast<float>(i + 1));
        EXPECT_EQ(bits(destination[4 + i]), bits(source[i]));
    }
}

}  // namespace
