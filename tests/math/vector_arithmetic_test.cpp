/*
 * Tests element-wise float_vector<N> operations, each lane checked bit for bit against the same
 * operation on single floats. Division forms multiply by the processor's reciprocal estimate, so
 * their scalar model uses rcpss instead of an exact quotient. Floats past lane N-1 in the last
 * four-lane block are pre-filled with untouched and must keep that value. Further tests cover zero
 * divisors, output vectors that are also inputs, the + and - operators, and 16-byte alignment
 * inside heap records.
 */
#include "math/vector_arithmetic.h"

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "tests/math/float_bits.h"

namespace {

using math_test::infinity;
using math_test::nan;
using math_test::same_float;
using sse_vector::float_vector;

// Marks the floats after the data of a partial last block, which no operation may write.
constexpr float untouched = 1234.5f;

// The processor's reciprocal estimate, taken straight from the instruction.
float rcpss(float s) {
    // A one-lane reciprocal estimate; the vector division results are expected to equal
    // multiplication by this value.
    return _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(s)));
}

// Fills every float of data, padding included, with untouched, then sets lanes 0 to N-1 to start +
// step·i. For ramp<5>(1.5, 0.75), lanes 0 to 4 hold 1.5, 2.25, 3, 3.75 and 4.5.
template <int N>
float_vector<N> ramp(float start, float step) {
    float_vector<N> v;
    for (float& f : v.data) {
        f = untouched;
    }
    for (int i = 0; i < N; ++i) {
        v[i] = start + step * static_cast<float>(i);
    }
    return v;
}

// Runs every element-wise operation on vectors of N lanes and checks each lane against the
// same operation on single floats, and the padding floats for being left alone.
template <int N>
void check_every_operation_on_length() {
    SCOPED_TRACE(testing::Message() << "N = " << N);
    const float_vector<N> a = ramp<N>(1.5f, 0.75f);
    const float_vector<N> b = ramp<N>(-3.25f, 1.125f);
    const float s = 3.0f;
    // r is the estimate of 1/3 used by the scalar models of the division forms.
    const float r = rcpss(s);

    // apply runs the vector operation and lane is its single-float model. The model's third
    // argument is s, or r for division forms.
    struct operation {
        const char* name;
        void (*apply)(float_vector<N>&, const float_vector<N>&, const float_vector<N>&, float);
        float (*lane)(float, float, float);
    };
    const operation operations[] = {
        {"add", [](auto& o, const auto& x, const auto& y, float) { sse_vector::add(o, x, y); },
         [](float x, float y, float) { return x + y; }},
        {"subtract",
         [](auto& o, const auto& x, const auto& y, float) { sse_vector::subtract(o, x, y); },
         [](float x, float y, float) { return x - y; }},
        {"multiply",
         [](auto& o, const auto& x, const auto& y, float) { sse_vector::multiply(o, x, y); },
         [](float x, float y, float) { return x * y; }},
        {"multiply_scalar",
         [](auto& o, const auto& x, const auto&, float k) { sse_vector::multiply_scalar(o, x, k); },
         [](float x, float, float k) { return x * k; }},
        {"divide_scalar",
         [](auto& o, const auto&, const auto& y, float k) { sse_vector::divide_scalar(o, y, k); },
         [](float, float y, float rk) { return y * rk; }},
        {"add_divided",
         [](auto& o, const auto& x, const auto& y, float k) {
             sse_vector::add_divided(o, x, y, k);
         },
         [](float x, float y, float rk) { return x + y * rk; }},
        {"subtract_divided",
         [](auto& o, const auto& x, const auto& y, float k) {
             sse_vector::subtract_divided(o, x, y, k);
         },
         [](float x, float y, float rk) { return x - y * rk; }},
    };
    for (const operation& op : operations) {
        SCOPED_TRACE(op.name);
        // out starts as untouched in every float, so a write past lane N-1 changes a padding float
        // and is caught.
        float_vector<N> out = ramp<N>(untouched, 0.0f);
        op.apply(out, a, b, s);
        // Selected by name: divide_scalar, add_divided and subtract_divided contain "divide" and
        // get r; the others get s.
        const bool divided = std::string(op.name).find("divide") != std::string::npos;
        const float k = divided ? r : s;
        for (int i = 0; i < N; ++i) {
            EXPECT_TRUE(same_float(out[i], op.lane(a[i], b[i], k))) << "lane " << i;
        }
        // The padding runs from N up to blocks·4 floats. For N = 5 there are 2 blocks, so floats 5
        // to 7 are padding.
        for (int i = N; i < float_vector<N>::blocks * 4; ++i) {
            EXPECT_EQ(out.data[i], untouched) << "padding " << i;
        }
    }
    // Each block is four floats, 16 bytes, and nothing else is stored.
    EXPECT_EQ(sizeof(float_vector<N>), static_cast<size_t>(float_vector<N>::blocks) * 16);
}

// Lengths 1, 3, 5 and 13 end in a partial block; 4, 8 and 32 fill their blocks exactly.
TEST(VectorArithmetic, EveryOperationOnFullBlocksAndTails) {
    check_every_operation_on_length<1>();
    check_every_operation_on_length<3>();
    check_every_operation_on_length<4>();
    check_every_operation_on_length<5>();
    check_every_operation_on_length<8>();
    check_every_operation_on_length<13>();
    check_every_operation_on_length<32>();
}

// The estimate of 1/0 is +inf (IEEE). The lanes give 0 + 1·inf = inf, 5 + (-2)·inf = -inf, and
// 0·inf = NaN for both zero lanes.
TEST(VectorArithmetic, DivisionByZeroGivesInfinitiesAndNan) {
    const float_vector<4> a = {{0.0f, 5.0f, 0.0f, 3.0f}};
    const float_vector<4> b = {{1.0f, -2.0f, 0.0f, -0.0f}};
    float_vector<4> sum;
    sse_vector::add_divided(sum, a, b, 0.0f);
    EXPECT_TRUE(same_float(sum[0], infinity));
    EXPECT_TRUE(same_float(sum[1], -infinity));
    EXPECT_TRUE(same_float(sum[2], nan));
    EXPECT_TRUE(same_float(sum[3], nan));

    // A divisor of −0 turns the signs round.
    float_vector<4> difference;
    // The estimate of 1/-0 is -inf. So 0 - 1·(-inf) = inf, 5 - (-2)(-inf) = -inf, and 0 - 0·(-inf)
    // is NaN.
    sse_vector::subtract_divided(difference, a, b, -0.0f);
    EXPECT_TRUE(same_float(difference[0], infinity));
    EXPECT_TRUE(same_float(difference[1], -infinity));
    EXPECT_TRUE(same_float(difference[2], nan));
}

TEST(VectorArithmetic, DivisionIsAReciprocalEstimateNotAQuotient) {
    const float_vector<8> a = ramp<8>(10.0f, -2.5f);
    const float_vector<8> b = ramp<8>(0.3f, 1.7f);
    for (const float s : {1.0f, 3.0f, 0.1f, -7.0f}) {
        float_vector<8> out;
        sse_vector::subtract_divided(out, a, b, s);
        for (int i = 0; i < 8; ++i) {
            // Bit for bit what the processor's instruction gives ...
            EXPECT_TRUE(same_float(out[i], a[i] - b[i] * rcpss(s)));
            // ... and close to the exact quotient.
            const float quotient = a[i] - out[i];
            EXPECT_NEAR(quotient, b[i] / s, std::fabs(b[i] / s) * 2.0f / 4096.0f);
        }
    }
}

TEST(VectorArithmetic, DividedFormsMayWriteOverTheirOperands) {
    float_vector<8> e = ramp<8>(1.0f, 1.0f);
    const float_vector<8> original = e;
    // Output and both inputs are the same vector, so each lane must be read before it is written.
    sse_vector::add_divided(e, e, e, 4.0f);
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(same_float(e[i], original[i] + original[i] * rcpss(4.0f)));
    }
    // e is now both the output and the divided input. The expected result rebuilds e's previous
    // contents from original in sum.
    sse_vector::subtract_divided(e, original, e, 2.0f);
    const float_vector<8> sum = [&] {
        float_vector<8> v;
        sse_vector::add_divided(v, original, original, 4.0f);
        return v;
    }();
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(same_float(e[i], original[i] - sum[i] * rcpss(2.0f)));
    }
}

TEST(VectorArithmetic, OperatorsFormLaneWiseSumAndDifference) {
    const float_vector<4> a = {{1.0f, -2.0f, 0.5f, 1e30f}};
    const float_vector<4> b = {{0.25f, -2.0f, 4.0f, -1e30f}};
    const float_vector<4> difference = a - b;
    const float_vector<4> sum = a + b;
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(same_float(difference[i], a[i] - b[i]));
        EXPECT_TRUE(same_float(sum[i], a[i] + b[i]));
    }
    // Under the default rounding, x - x is +0, whose bits are all zero, not -0.
    EXPECT_EQ(math_test::bits(difference[1]), 0u);  // −2 − (−2) is +0
}

// A record that embeds a vector behind a smaller field, as the cells do.
struct record_with_vector {
    // The char before lanes forces padding, so lanes only stays aligned if float_vector itself
    // demands 16 bytes.
    char flag;
    float_vector<8> lanes;
};

TEST(VectorArithmetic, VectorsInHeapRecordsAreAlignedForBlockAccess) {
    static_assert(alignof(float_vector<4>) == 16 && alignof(float_vector<32>) == 16);
    static_assert(alignof(record_with_vector) == 16);

    // std::vector and array make_unique allocate through operator new, which since C++17 honours
    // alignment above the default. The loops check that this alignment actually holds.
    std::vector<record_with_vector> records(5);
    auto arrays = std::make_unique<float_vector<32>[]>(3);
    for (record_with_vector& record : records) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(&record.lanes) % 16, 0u);
        record.lanes = ramp<8>(1.0f, 1.0f);
        sse_vector::add_divided(record.lanes, record.lanes, record.lanes, 2.0f);
    }
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(&arrays[k]) % 16, 0u);
        arrays[k] = ramp<32>(0.0f, 0.5f);
        sse_vector::multiply_scalar(arrays[k], arrays[k], 2.0f);
        // ramp<32>(0, 0.5) puts 15.5 in lane 31, and doubling it gives 31.
        EXPECT_EQ(arrays[k][31], 31.0f);
    }
}

}  // namespace
