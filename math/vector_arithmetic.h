// Element-wise arithmetic of the float vectors.
//
// Every operation writes a result vector of the same length from one or two operand vectors,
// lane by lane, with the block kernels: full blocks packed, the last N mod 4 floats one at a
// time. The result may be the same array as an operand.
//
// Division by a scalar never divides: it multiplies by r, the processor's approximate
// reciprocal of the divisor (relative error up to 1.5 × 2^-12, the same for every lane of one
// call), so b / s comes out as round(b[i] × r), not as the correctly rounded quotient. A divisor
// of +0 gives r = +infinity: ±infinity for non-zero lanes, NaN for zero lanes.
//
// Thread safety: pure functions on the caller's arrays.
#pragma once

#include <xmmintrin.h>

#include "math/aligned_array.h"
#include "math/float_helpers.h"
#include "math/vector_kernels.h"

namespace sse_vector {

template <int N>
using float_vector = aligned_array<N, float, 16>;

// result[i] := a[i] + b[i].
template <int N>
inline void add(float_vector<N>& result, const float_vector<N>& a, const float_vector<N>& b) {
    detail::add_lanes<N>(result.data, a.data, b.data);
}

// result[i] := a[i] − b[i].
template <int N>
inline void subtract(float_vector<N>& result, const float_vector<N>& a, const float_vector<N>& b) {
    detail::subtract_lanes<N>(result.data, a.data, b.data);
}

// result[i] := a[i] × b[i].
template <int N>
inline void multiply(float_vector<N>& result, const float_vector<N>& a, const float_vector<N>& b) {
    detail::multiply_lanes<N>(result.data, a.data, b.data);
}

// result[i] := a[i] × s.
template <int N>
inline void multiply_scalar(float_vector<N>& result, const float_vector<N>& a, float s) {
    detail::multiply_scalar_lanes<N>(result.data, a.data, s);
}

// result[i] := b[i] × r, r = approximate_reciprocal(s).
template <int N>
inline void divide_scalar(float_vector<N>& result, const float_vector<N>& b, float s) {
    detail::multiply_scalar_lanes<N>(result.data, b.data, approximate_reciprocal(s));
}

// result[i] := a[i] + b[i] × r, r = approximate_reciprocal(s). The sum is formed in a temporary
// and then copied, so the result may alias a or b.
template <int N>
inline void add_divided(float_vector<N>& result, const float_vector<N>& a, const float_vector<N>& b,
                        float s) {
    float_vector<N> quotient;
    divide_scalar(quotient, b, s);
    detail::add_lanes<N>(quotient.data, a.data, quotient.data);
    detail::copy_lanes<N>(result.data, quotient.data);
}

// result[i] := a[i] − b[i] × r, r = approximate_reciprocal(s). Formed in a temporary as
// add_divided.
template <int N>
inline void subtract_divided(float_vector<N>& result, const float_vector<N>& a,
                             const float_vector<N>& b, float s) {
    float_vector<N> quotient;
    divide_scalar(quotient, b, s);
    detail::subtract_lanes<N>(quotient.data, a.data, quotient.data);
    detail::copy_lanes<N>(result.data, quotient.data);
}

}  // namespace sse_vector
