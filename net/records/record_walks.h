// The plain walk with which the resets of the records visit the elements of a nested list: from
// the first element to the last, one slot at a time along the items, without indexed access and
// without wrap-around.
//
// Thread safety: none of its own; the list must not change shape while it is walked (the work
// done on an element may change the element, never the list).
#pragma once

#include "linked_list/list_iterator.h"

namespace linked_list {

// Runs work(element) on every element of the list in list order; a list without elements (no
// head, or a kept empty tail) is not walked.
template <class L, class Work>
void for_each_element(L& list, Work&& work) {
    bool at_end = true;
    segmented_linked_list_iterator<L> it(&list, &at_end);
    while (!at_end) {
        work(*it.current(false, false));
        it.advance(&at_end);
    }
}

}  // namespace linked_list
