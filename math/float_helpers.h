// Float helpers of the cell algorithms, the input annealing and the controller.
//
// Single-precision free functions. Their results are fixed to the bit: the larger and smaller
// of two floats return their second operand on ties and NaN (never std::max/std::min, which
// differ there), and the reciprocal is the processor's estimate, not 1/s. The float exponential
// is formed in extended precision and rounded to float once; the float absolute value is the
// standard library's (std::fabs on float).
//
// Thread safety: no shared state; random_in_range draws from the calling thread's generator.
#pragma once

#include <xmmintrin.h>

#include <cstdint>

// a if a > b, else b: b when the two are equal (also +0 and −0) or either is NaN.
inline float float_max(const float& a, const float& b) {
    return a > b ? a : b;
}

// a if a < b, else b: b when the two are equal (also +0 and −0) or either is NaN.
inline float float_min(const float& a, const float& b) {
    return a < b ? a : b;
}

// The processor's approximate reciprocal of s (RCPSS): relative error at most 1.5 × 2^-12, and
// bits that differ between processor makers. +infinity for +0, −infinity for −0.
inline float approximate_reciprocal(const float& s) {
    return _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(s)));
}

// a + r × 2^-15 × (b − a) for a fresh 15-bit random r from the calling thread's generator:
// uniform in [a, b) (it reaches a, never b; mirrored when a > b).
float random_in_range(float a, float b);

// The same for a 15-bit value r that the caller drew (0..32767), so that a caller with a
// generator of its own maps its draws exactly as random_in_range maps the thread's.
float random_in_range(float a, float b, int32_t r);

namespace ai {
// e^x: x × log2(e) is split into its nearest integer n and the rest f (|f| ≤ 0.5), and 2^f × 2^n
// is formed in extended precision and rounded to float once. Overflow gives +infinity, a large
// negative x gives 0, NaN stays NaN; nothing is reported.
float exp(float x);
}  // namespace ai

// b + (c − b) × (a − d) / (e − d): a mapped from the interval [d, e] onto [b, c]. e = d is not
// checked and gives infinity or NaN.
float linear_map(float a, float b, float c, float d, float e);
