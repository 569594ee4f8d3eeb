/*
 * Tests the cell_value pair of sum and weight. The empty value has sum 0 and weight FLT_MIN, and a
 * cell only has a value when its weight is strictly above FLT_MIN. The tests cover the division
 * that gives the ratio, addition, subtraction, blend, accumulate and change. Binary operations are
 * checked through tables of binary_case rows, and same_value compares both fields bit for bit
 * through same_float. The expected rows fit arithmetic on ratios: for example, {6,2} and {4,1}
 * have ratios 3 and 4.
 */
#include "math/cell_value.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "tests/math/float_bits.h"

namespace {

using ai::cell_value;
using math_test::bits;
using math_test::infinity;
using math_test::nan;
using math_test::same_float;

// E is the default-constructed value, so its weight is FLT_MIN rather than zero; that difference
// decides which operations treat it as absent.
const cell_value E;  // the empty value

// Both fields are always compared, so a failure message shows the sum and the weight together,
// even when only one of them differs. Any NaN matches any NaN, but +0 and -0 differ.
testing::AssertionResult same_value(const cell_value& actual, const cell_value& expected) {
    const auto sum = same_float(actual.sum, expected.sum);
    const auto weight = same_float(actual.weight, expected.weight);
    if (sum && weight) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "sum: " << sum.message() << " weight: " << weight.message();
}

// name is streamed into each failure message so that a failing row can be told apart inside the
// loop.
struct binary_case {
    const char* name;
    cell_value a;
    cell_value b;
    cell_value expected;
};

TEST(CellValue, DefaultIsTheEmptyValueWithoutAValue) {
    const cell_value empty;
    // An all-zero sum is +0, and the weight's bits are those of FLT_MIN, the smallest normal
    // float; has_value needs more than that.
    EXPECT_EQ(bits(empty.sum), 0x00000000u);
    EXPECT_EQ(bits(empty.weight), 0x00800000u);
    EXPECT_FALSE(empty.has_value());
    EXPECT_TRUE(same_value(ai::empty_cell_value, empty));
}

TEST(CellValue, HasValueOnlyWhenWeightIsStrictlyAboveFltMin) {
    struct {
        float weight;
        bool has_value;
    } const cases[] = {
        {FLT_MIN, false},     {std::nextafter(FLT_MIN, 1.0f), true},
        {FLT_MIN / 2, false}, {0.0f, false},
        {-1.0f, false},       {nan, false},
        {1.0f, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cell_value(1.0f, c.weight).has_value(), c.has_value)
            << "weight " << math_test::describe(c.weight);
    }
}

// The pointer overload and the value overload must agree on every row. E gives 0/FLT_MIN = 0,
// {1,0} gives +inf, and {0,0} gives NaN.
TEST(CellValue, RatioIsOneIeeeDivision) {
    struct {
        cell_value c;
        float expected;
    } const cases[] = {
        {E, 0.0f},
        {cell_value(1, 0), infinity},
        {cell_value(-1, 0), -infinity},
        {cell_value(0, 0), nan},
        {cell_value(7, 2), 3.5f},
        {cell_value(1, 3), 1.0f / 3.0f},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(same_float(ai::cell_value_ratio(&c.c.sum, &c.c.weight), c.expected));
        EXPECT_TRUE(same_float(ai::cell_value_ratio(c.c), c.expected));
    }
}

TEST(CellValue, AdditionTreatsOnlyAnExactZeroWeightAsAbsent) {
    const binary_case cases[] = {
        // An empty operand takes part: its weight FLT_MIN becomes the result's.
        {"E + {3,1}", E, cell_value(3, 1), cell_value(3 * FLT_MIN, FLT_MIN)},
        {"{3,1} + E", cell_value(3, 1), E, cell_value(3 * FLT_MIN, FLT_MIN)},
        {"E + E", E, E, E},
        {"{6,2} + {4,1}", cell_value(6, 2), cell_value(4, 1), cell_value(7, 1)},
        {"{5,0} + {4,1}", cell_value(5, 0), cell_value(4, 1), cell_value(4, 1)},
        {"{5,-0} + {4,1}", cell_value(5, -0.0f), cell_value(4, 1), cell_value(4, 1)},
        {"{6,2} + {4,0}", cell_value(6, 2), cell_value(4, 0), cell_value(6, 2)},
        {"{1,0} + {2,0}", cell_value(1, 0), cell_value(2, 0), cell_value(2, 0)},
        // A NaN weight is never "absent"; the unordered minimum takes the second weight.
        {"{1,NaN} + {2,1}", cell_value(1, nan), cell_value(2, 1), cell_value(nan, 1)},
        {"{2,1} + {1,NaN}", cell_value(2, 1), cell_value(1, nan), cell_value(nan, nan)},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(same_value(ai::cell_value_add(c.a, c.b), c.expected)) << c.name;
    }
    // 3 times FLT_MIN is still a normal float, so the sum is exact. The ratio recovers 3 even
    // though has_value is false.
    const cell_value sum = ai::cell_value_add(E, cell_value(3, 1));
    EXPECT_EQ(bits(sum.sum), 0x01400000u);
    EXPECT_EQ(bits(sum.weight), 0x00800000u);
    EXPECT_FALSE(sum.has_value());
    EXPECT_EQ(ai::cell_value_ratio(sum), 3.0f);
}

// Here E counts as absent because its weight is at most FLT_MIN, so E - {3,1} is just the negation
// of {3,1}. For {6,2} - {4,1}, the ratios 3 - 4 = -1 at weight 1 give {-1,1}. A NaN weight is not
// at most FLT_MIN, so it stays present.
TEST(CellValue, SubtractionTreatsAWeightAtMostFltMinAsAbsent) {
    const binary_case cases[] = {
        {"E - {3,1}", E, cell_value(3, 1), cell_value(-3, 1)},
        {"{3,1} - E", cell_value(3, 1), E, cell_value(3, 1)},
        {"E - E", E, E, cell_value(-0.0f, FLT_MIN)},
        {"E - {-0,1}", E, cell_value(-0.0f, 1), cell_value(0.0f, 1)},
        {"{6,2} - {4,1}", cell_value(6, 2), cell_value(4, 1), cell_value(-1, 1)},
        {"{5,0} - {4,1}", cell_value(5, 0), cell_value(4, 1), cell_value(-4, 1)},
        {"{1,FLT_MIN/2} - {2,1}", cell_value(1, FLT_MIN / 2), cell_value(2, 1), cell_value(-2, 1)},
        {"{3,1} - {4,0}", cell_value(3, 1), cell_value(4, 0), cell_value(3, 1)},
        {"{1,NaN} - {2,1}", cell_value(1, nan), cell_value(2, 1), cell_value(nan, 1)},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(same_value(ai::cell_value_subtract(c.a, c.b), c.expected)) << c.name;
    }
}

TEST(CellValue, BlendAddsTheScaledValueAndGrowsTheRunningTotal) {
    // The rows fit this rule: the weight is b.weight + x·a.weight and the ratio is b's ratio +
    // x·a's ratio. For {6,2}, {4,1} and 0.5, the weight is 1 + 1 = 2 and the ratio is 4 + 1.5 =
    // 5.5, which gives a sum of 11.
    const binary_case cases[] = {
        {"blend({6,2}, {4,1}, 0.5)", cell_value(6, 2), cell_value(4, 1), cell_value(11, 2)},
        // An empty a adds weight FLT_MIN·x, lost in rounding, and value 0.
        {"blend(E, {4,1}, 0.5)", E, cell_value(4, 1), cell_value(4, 1)},
        // An empty b contributes value 0 and weight FLT_MIN.
        {"blend({3,1}, E, 0.5)", cell_value(3, 1), E, cell_value(0.75f, 0.5f)},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(same_value(ai::cell_value_blend(c.a, c.b, 0.5f), c.expected)) << c.name;
        // The running total grows by x in every row: 0.25 + 0.5 = 0.75. It does not depend on the
        // operands.
        float total = 0.25f;
        EXPECT_TRUE(same_value(ai::cell_value_blend(c.a, c.b, 0.5f, &total), c.expected)) << c.name;
        EXPECT_EQ(total, 0.75f) << c.name;
    }
    EXPECT_EQ(ai::cell_value_ratio(ai::cell_value_blend(cell_value(6, 2), cell_value(4, 1), 0.5f)),
              5.5f);
}

TEST(CellValue, AccumulateBlendsTheTakenValueIntoItself) {
    cell_value c;
    // Accumulating {3,1} into E gives the same row as blend({3,1}, E, 0.5): weight 0.5, ratio 1.5,
    // sum 0.75.
    c.accumulate(cell_value(3, 1), 0.5f);
    EXPECT_TRUE(same_value(c, cell_value(0.75f, 0.5f)));
    EXPECT_EQ(ai::cell_value_ratio(c), 1.5f);

    // A second accumulation adds the value again: values add up, they are not averaged.
    c.accumulate(cell_value(3, 1), 0.5f);
    // The second step doubles both parts: weight 0.5 + 0.5 = 1 and ratio 1.5 + 1.5 = 3.
    EXPECT_TRUE(same_value(c, cell_value(3.0f, 1.0f)));
}

// Each expected value equals cell_value_subtract(pair[0], pair[1]) from the subtraction table.
// holder[1] is null in every case.
TEST(CellValue, ChangeWritesCurrentMinusPreviousThroughTheHolder) {
    struct {
        cell_value pair[2];
        cell_value expected;
    } const cases[] = {
        {{cell_value(6, 2), cell_value(4, 1)}, cell_value(-1, 1)},
        {{cell_value(3, 1), E}, cell_value(3, 1)},
        {{E, cell_value(3, 1)}, cell_value(-3, 1)},
    };
    for (const auto& c : cases) {
        // target starts at {99,99}, so a result that never reaches it fails the comparison.
        cell_value target(99, 99);
        cell_value* holder[2] = {&target, nullptr};
        ai::cell_value_change(c.pair, holder);
        EXPECT_TRUE(same_value(target, c.expected));
    }
}

}  // namespace
