// Filling a float vector with one value: the element constructors, clears and resets and the
// classifiers' nearest-prototype masks fill their vectors this way.
//
// Thread safety: pure functions on the caller's arrays.
#pragma once

#include <xmmintrin.h>

#include "math/aligned_array.h"
#include "math/vector_helpers.h"

namespace sse_vector {

// A 4-lane vector with s in every lane.
inline aligned_array<4, float, 16> broadcast4(float s) {
    aligned_array<4, float, 16> result;
    _mm_store_ps(result.data, _mm_set1_ps(s));
    return result;
}

// All 32 floats of the destination := s: blocks 0 to 2 directly, blocks 3 to 7 by
// fill_tail_blocks.
inline void broadcast32(float s, aligned_array<32, float, 16>& destination) {
    const aligned_array<4, float, 16> block = broadcast4(s);
    detail::for_each_index<3>([&](int k) { copy_block4(destination.data + 4 * k, block.data); });
    fill_tail_blocks(destination, block.data);
}

}  // namespace sse_vector
