// Block kernels of the float vectors: one element-wise operation over N floats.
//
// The N / 4 full blocks go through one packed SSE instruction each, block 0 first; the last
// N mod 4 floats go one at a time through the scalar instruction of the same operation. Floats
// after element N − 1 are neither read by the arithmetic nor written. Packed and scalar forms
// round each element the same way, so the result is the IEEE single-precision result per
// element. The loops are unrolled at compile time: eight floats are two instructions.
//
// REQUIRES (every kernel): the float pointers are 16-byte aligned and hold ceil(N/4) blocks.
// An output may be the same array as an input.
#pragma once

#include <xmmintrin.h>

#include <utility>

namespace sse_vector::detail {

// Calls f(index) for index = 0..Count − 1, unrolled.
template <int Count, class F>
inline void for_each_index(F&& f) {
    [&]<int... I>(std::integer_sequence<int, I...>) {
        (f(I), ...);
    }
    (std::make_integer_sequence<int, Count>{});
}

// out := packed(a, b) per full block and single(a, b) per remaining float.
template <int N, class Packed, class Single>
inline void binary_lanes(float* out, const float* a, const float* b, Packed packed, Single single) {
    constexpr int full_blocks = N / 4;
    for_each_index<full_blocks>([&](int k) {
        _mm_store_ps(out + 4 * k, packed(_mm_load_ps(a + 4 * k), _mm_load_ps(b + 4 * k)));
    });
    for_each_index<N % 4>([&](int j) {
        const int i = 4 * full_blocks + j;
        _mm_store_ss(out + i, single(_mm_load_ss(a + i), _mm_load_ss(b + i)));
    });
}

template <int N>
inline void add_lanes(float* out, const float* a, const float* b) {
    binary_lanes<N>(
        out, a, b, [](__m128 x, __m128 y) { return _mm_add_ps(x, y); },
        [](__m128 x, __m128 y) { return _mm_add_ss(x, y); });
}

template <int N>
inline void subtract_lanes(float* out, const float* a, const float* b) {
    binary_lanes<N>(
        out, a, b, [](__m128 x, __m128 y) { return _mm_sub_ps(x, y); },
        [](__m128 x, __m128 y) { return _mm_sub_ss(x, y); });
}

template <int N>
inline void multiply_lanes(float* out, const float* a, const float* b) {
    binary_lanes<N>(
        out, a, b, [](__m128 x, __m128 y) { return _mm_mul_ps(x, y); },
        [](__m128 x, __m128 y) { return _mm_mul_ss(x, y); });
}

// out[i] := a[i] × s.
template <int N>
inline void multiply_scalar_lanes(float* out, const float* a, float s) {
    constexpr int full_blocks = N / 4;
    const __m128 scalar = _mm_set1_ps(s);
    for_each_index<full_blocks>(
        [&](int k) { _mm_store_ps(out + 4 * k, _mm_mul_ps(_mm_load_ps(a + 4 * k), scalar)); });
    for_each_index<N % 4>([&](int j) {
        const int i = 4 * full_blocks + j;
        _mm_store_ss(out + i, _mm_mul_ss(_mm_load_ss(a + i), scalar));
    });
}

// out[i] := source[i] for the N data floats only.
template <int N>
inline void copy_lanes(float* out, const float* source) {
    constexpr int full_blocks = N / 4;
    for_each_index<full_blocks>(
        [&](int k) { _mm_store_ps(out + 4 * k, _mm_load_ps(source + 4 * k)); });
    for_each_index<N % 4>([&](int j) {
        const int i = 4 * full_blocks + j;
        _mm_store_ss(out + i, _mm_load_ss(source + i));
    });
}

}  // namespace sse_vector::detail
