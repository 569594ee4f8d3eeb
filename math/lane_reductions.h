// Reductions of a 4-lane vector to one float, and their combine steps.
//
// The order of the additions and comparisons is fixed, because it fixes the rounding of a sum
// and which operand a maximum returns: lanes 0 with 1 and 2 with 3 first, then the two results.
// A maximum returns its second operand when the two compare equal (also +0 and −0) or either
// is NaN, as the processor's MAXSS does.
//
// Thread safety: pure functions.
#pragma once

#include "math/aligned_array.h"

namespace sse_vector {

// a + b, rounded to single precision.
inline float pair_sum(float a, float b) {
    return a + b;
}

// a if a > b, else b.
inline float pair_max(float a, float b) {
    return a > b ? a : b;
}

// (x0 + x1) + (x2 + x3).
inline float horizontal_sum4(const aligned_array<4, float, 16>& x) {
    return pair_sum(pair_sum(x[0], x[1]), pair_sum(x[2], x[3]));
}

// pair_max(pair_max(x0, x1), pair_max(x2, x3)).
inline float horizontal_max4(const aligned_array<4, float, 16>& x) {
    return pair_max(pair_max(x[0], x[1]), pair_max(x[2], x[3]));
}

}  // namespace sse_vector
