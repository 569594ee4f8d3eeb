// Fixed-length arrays of the net, and the lane masks kept in float arrays.
//
// sse_vector::aligned_array<N, T, A> holds N elements of T in place and nothing else.
// - With T = float and A = 16 it is a vector of the cell algorithms (class vectors, weight
//   vectors, lane masks): it starts on a 16-byte boundary and fills ceil(N/4) blocks of four
//   floats; element i is lane i mod 4 of block i / 4. For lengths that are not a multiple of 4
//   the floats after element N − 1 in the last block are not data. Construction writes no float
//   (records bring their vectors to the empty state themselves); `{}` gives all zeros.
// - With A = 0 it is a plain array of any element type with no alignment beyond the element's
//   own; constructing it constructs every element. Such arrays have no arithmetic.
//
// A lane mask is a float vector whose lanes are read as 32-bit patterns: a lane is set when its
// pattern is not all zeros, so a lane holding −0.0 (0x80000000) counts as set.
//
// Invariant: any object that embeds a float vector sits on a 16-byte boundary (alignas here;
// the lists take such elements' segments with 16-byte alignment).
// Thread safety: plain values; callers synchronise access to shared arrays.
#pragma once

#include <emmintrin.h>
#include <xmmintrin.h>

#include <bit>
#include <cstdint>

#include "math/vector_kernels.h"

namespace sse_vector {

// Plain fixed array of N elements (alignment 0).
template <int N, class T, int A>
struct aligned_array {
    static_assert(A == 0, "only float vectors take an alignment");
    static_assert(N >= 1);

    T data[N];

    // REQUIRES: 0 <= i < N (not checked).
    T& operator[](int i) { return data[i]; }
    const T& operator[](int i) const { return data[i]; }
};

// Float vector of N = 1..32 lanes on a 16-byte boundary.
template <int N>
struct alignas(16) aligned_array<N, float, 16> {
    static_assert(N >= 1 && N <= 32, "the vectors of the net hold 1 to 32 floats");

    static constexpr int length = N;
    static constexpr int blocks = (N + 3) / 4;

    float data[blocks * 4];

    // REQUIRES: 0 <= i < N (not checked).
    float& operator[](int i) { return data[i]; }
    const float& operator[](int i) const { return data[i]; }

    // Copies the 4 or 8 lanes to the destination and returns the destination.
    aligned_array* copy_to(aligned_array* destination) const requires(N == 4 || N == 8) {
        for (int k = 0; k < blocks; ++k) {
            _mm_store_ps(destination->data + 4 * k, _mm_load_ps(data + 4 * k));
        }
        return destination;
    }

    // True when any lane of the mask is set (its pattern is not all zeros).
    bool any_set() const requires(N == 4 || N == 8);

    // The lane-wise sum and difference, formed as by sse_vector::add and sse_vector::subtract.
    aligned_array operator+(const aligned_array& b) const {
        aligned_array result;
        detail::add_lanes<N>(result.data, data, b.data);
        return result;
    }
    aligned_array operator-(const aligned_array& b) const {
        aligned_array result;
        detail::subtract_lanes<N>(result.data, data, b.data);
        return result;
    }
};

// The bitwise OR of the 32-bit patterns of two lanes, as a lane.
inline float lane_mask_or(float a, float b) {
    return std::bit_cast<float>(std::bit_cast<uint32_t>(a) | std::bit_cast<uint32_t>(b));
}

// The OR of all eight 32-bit lane patterns of a mask: the two blocks OR-ed lane by lane, then
// lanes 0 with 1 and 2 with 3, then the two results. Non-zero when any lane is set.
inline uint32_t lane_mask_any(const aligned_array<8, float, 16>& mask) {
    const __m128 folded = _mm_or_ps(_mm_load_ps(mask.data + 4), _mm_load_ps(mask.data));
    alignas(16) float f[4];
    _mm_store_ps(f, folded);
    const float low = lane_mask_or(f[0], f[1]);
    const float high = lane_mask_or(f[2], f[3]);
    return std::bit_cast<uint32_t>(lane_mask_or(low, high));
}

template <int N>
bool aligned_array<N, float, 16>::any_set() const requires(N == 4 || N == 8) {
    aligned_array copy;
    copy_to(&copy);
    if constexpr (N == 4) {
        const float word = lane_mask_or(lane_mask_or(copy.data[0], copy.data[1]),
                                        lane_mask_or(copy.data[2], copy.data[3]));
        return std::bit_cast<uint32_t>(word) != 0;
    } else {
        return lane_mask_any(copy) != 0;
    }
}

}  // namespace sse_vector
