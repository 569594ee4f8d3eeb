// The check behind every row of the capacity tables: an element type's fixed capacity, and that
// it is what a segment of the item's byte budget held on the 32-bit layout the saved nets come
// from (budget less the 12 bytes of count and links, divided by the element's 32-bit size).
#pragma once

#include "linked_list/segmented_linked_list.h"

namespace capacity_table {

template <class T>
constexpr bool capacity_row(int capacity, int item_budget, int element_bytes_32bit) {
    return linked_list::element_traits<T>::capacity == capacity &&
           capacity == (item_budget - 12) / element_bytes_32bit;
}

template <class T>
constexpr int item_alignment() {
    return alignof(typename linked_list::segmented_linked_list_customsize<T>::item_type);
}

}  // namespace capacity_table
