// The plain walks with which the resets of the records and the net's transfers visit the elements
// of a list: from the first element on, one slot at a time along the items, without indexed
// access and without wrap-around; the whole list, or its first n elements.
//
// Thread safety: none of its own; the list must not change shape while it is walked (the work
// done on an element may change the element, never the list).
#pragma once

#include <cstdint>
#include <limits>

#include "linked_list/list_iterator.h"

namespace linked_list {

// Runs work(element) on the first n elements of the list in list order, or on all of them when
// the list holds fewer; nothing when n <= 0 or the list holds no element (no head, or a kept
// empty tail).
template <class L, class Work>
void for_each_of_first(L& list, int32_t n, Work&& work) {
    bool at_end = true;
    segmented_linked_list_iterator<L> it(&list, &at_end);
    for (int32_t k = 0; k < n && !at_end; ++k) {
        work(*it.current(false, false));
        it.advance(&at_end);
    }
}

// Runs work(element) on every element of the list in list order.
template <class L, class Work>
void for_each_element(L& list, Work&& work) {
    for_each_of_first(list, std::numeric_limits<int32_t>::max(), work);
}

}  // namespace linked_list
