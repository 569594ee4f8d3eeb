// How the net's passes address single entries of the records' arrays and lists: the address of
// an entry by index, the length of a fixed array, and the element count of a list of cell
// values with an offset added.
//
// None of them checks an index: the passes keep their indices inside the arrays.
// Thread safety: pure functions; the list read must not change meanwhile.
#pragma once

#include <cstdint>

#include "linked_list/segmented_linked_list.h"
#include "linked_list/value_element_traits.h"
#include "math/aligned_array.h"
#include "math/cell_value.h"

namespace type_array {

// The address of entry i of the array that starts at base (cell values, floats, list headers).
// REQUIRES: i names an entry of the array.
template <class T>
T* entry_at(T* base, int32_t i) {
    return base + i;
}

// The length of a fixed array: a constant of its type.
template <int N, class T, int A>
constexpr int32_t array_length(const sse_vector::aligned_array<N, T, A>&) {
    return N;
}

// The number of cell values in the list plus the offset; the offset alone for a list without
// items (behind a kept empty tail the count is that of the full items before it).
int32_t cell_value_count_plus(
    const linked_list::segmented_linked_list_customsize<ai::cell_value>& list, int32_t offset);

}  // namespace type_array
