// A list iterator with its own end flag and a running count of the places it has stepped, so
// that a loop tests for the end without a flag of its own and knows how far it has come:
//
//   for (segmented_linked_list_counting_iterator<L> it(&list, 0); !it.at_end(); it.advance()) {
//       use(it.current());
//   }
//
// `at_end` is exactly the flag that the wrapped iterator's constructor, advance_by and advance
// store. `position` counts calls from its start value, so it equals the element index only when
// the walk started at element `start`. Wrap mode stays off.
//
// Thread safety: a stack value of the thread that walks; the list must not change meanwhile.
// It owns nothing.
#pragma once

#include <cstdint>

#include "linked_list/list_iterator.h"

namespace linked_list {

template <class L>
struct segmented_linked_list_counting_iterator {
    using list_type = L;
    using handle = typename segmented_linked_list_iterator<L>::handle;

    bool at_end_flag;
    segmented_linked_list_iterator<L> iterator;
    int32_t reached;  // the position: the start value plus the steps taken

    // Stands on element `start` (the first element for 0); at the end at once when the list
    // holds no element or `start` is not below the element count. REQUIRES: start >= 0.
    segmented_linked_list_counting_iterator(L* list, int32_t start)
        : at_end_flag(false), iterator(list, &at_end_flag), reached(start) {
        if (start != 0) {
            iterator.advance_by(start, &at_end_flag);
        }
    }

    bool at_end() const { return at_end_flag; }

    // One element on. REQUIRES: not at the end.
    void advance() {
        iterator.advance(&at_end_flag);
        ++reached;
    }

    // The current element, without any test. REQUIRES: not at the end.
    handle current() const { return iterator.current(false, false); }

    int32_t position() const { return reached; }
};

}  // namespace linked_list
