// Vector helpers that the cell algorithms share: copying a 4-lane block, filling the tail of a
// 32-float vector, the 4 × 8 outer product of the association cells, and the horizontal sum and
// maximum of an 8-float vector.
//
// The 8-float reductions first combine the two halves lane by lane (one packed addition or
// maximum), then reduce the four results in the 4-lane order: the sum of
// (1e8, 1, 1, 1, −1e8, 1, 1, 1) is therefore 6, the halves cancelling before the lanes add up.
//
// REQUIRES (every helper): float pointers and arrays are 16-byte aligned.
// Thread safety: pure functions on the caller's arrays.
#pragma once

#include <xmmintrin.h>

#include "math/aligned_array.h"
#include "math/lane_reductions.h"
#include "math/vector_arithmetic.h"

namespace sse_vector {

// Copies the 16 bytes of one 4-float block.
inline void copy_block4(float* destination, const float* source) {
    _mm_store_ps(destination, _mm_load_ps(source));
}

// Writes the block into blocks 3 to 7 (floats 12 to 31) of the destination; floats 0 to 11
// stay as they are.
inline void fill_tail_blocks(aligned_array<32, float, 16>& destination, const float* block) {
    const __m128 value = _mm_load_ps(block);
    detail::for_each_index<5>([&](int k) { _mm_store_ps(destination.data + 4 * (3 + k), value); });
}

// Row i of the destination (floats 8i to 8i + 7) := v × scalars[i], for i = 0 to 3.
inline void outer_product_4x8(const aligned_array<4, float, 16>& scalars,
                              const aligned_array<8, float, 16>& v,
                              aligned_array<32, float, 16>& destination) {
    detail::for_each_index<4>([&](int i) {
        detail::multiply_scalar_lanes<8>(destination.data + 8 * i, v.data, scalars[i]);
    });
}

// *destination := ((x0 + x4) + (x1 + x5)) + ((x2 + x6) + (x3 + x7)).
inline void horizontal_sum8(const aligned_array<8, float, 16>& x, float* destination) {
    aligned_array<4, float, 16> halves;
    _mm_store_ps(halves.data, _mm_add_ps(_mm_load_ps(x.data), _mm_load_ps(x.data + 4)));
    *destination = horizontal_sum4(halves);
}

// m_i := x_i if x_i > x_{i+4}, else x_{i+4} (one packed maximum); then
// *destination := pair_max(pair_max(m0, m1), pair_max(m2, m3)).
inline void horizontal_max8(const aligned_array<8, float, 16>& x, float* destination) {
    aligned_array<4, float, 16> halves;
    _mm_store_ps(halves.data, _mm_max_ps(_mm_load_ps(x.data), _mm_load_ps(x.data + 4)));
    *destination = horizontal_max4(halves);
}

}  // namespace sse_vector
