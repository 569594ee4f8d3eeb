// The list operations with which the records build and release their nested lists: emptying a
// header in place, resizing with the destroy hooks and the resize statistics, resizing with the
// new elements numbered by their position, the counted clear that runs every element's destroy
// hook before it empties the list, and the release that also frees a kept empty tail.
//
// They work on any segmented list of element records (record_declarations.h); resize_indexed
// needs elements that carry an index word (`index`, a signed 32-bit position).
//
// Thread safety: none of their own; the thread that builds, loads or releases the net's lists
// owns them meanwhile (the net's operations that change its element counts hold the net's lock).
#pragma once

#include <concepts>
#include <cstdint>

#include "linked_list/element_traits.h"
#include "linked_list/list_iterator.h"
#include "linked_list/segmented_linked_list.h"
#include "net/records/record_statistics.h"

namespace linked_list {

// Elements that know their position in their list.
template <class T>
concept indexed_element = requires(T& slot) {
    { slot.index } -> std::same_as<int32_t&>;
};

// Empties the header in place (count 0, no head, no tail, no cached item) without freeing
// anything, and counts one list initialised. Meant for headers that own no items: those of a
// freshly constructed slot, or of an element whose destroy hook has run.
template <class L>
void init_counted(L& list) {
    list.reset_header();
    pipelines::count(pipelines::statistics.lists_initialised);
}

// Resizes the list to n elements: the removed elements run their destroy hooks and every item
// emptied is freed; new elements are brought to their empty state by their init. The two flags
// are accepted and not used: removal always destroys and frees. Counts the elements added or
// removed. A negative n is refused: the list and the counters stay as they are. Throws
// std::bad_alloc when an item cannot be allocated.
template <class L>
void resize_counted(L& list, int32_t n, bool /*destroy*/ = true, bool /*free_empty*/ = true) {
    if (n < 0) {
        return;
    }
    const int32_t size = list.size();
    if (n < size) {
        pipelines::count(pipelines::statistics.elements_removed, static_cast<uint32_t>(size - n));
        list.truncate(n, true, true);
    } else {
        pipelines::count(pipelines::statistics.elements_added, static_cast<uint32_t>(n - size));
        list.grow_to(n);
    }
}

// As resize_counted, and every element that it adds gets its position in the list as its index
// word; the elements that were there keep theirs. Shrinking numbers nothing; a negative n is
// refused.
template <class L>
requires indexed_element<typename L::element_type>
void resize_indexed(L& list, int32_t n, bool destroy = true, bool free_empty = true) {
    if (n < 0) {
        return;
    }
    const int32_t size = list.size();
    resize_counted(list, n, destroy, free_empty);
    if (size >= n) {
        return;
    }
    // One pass over the new elements, from the first one on, without indexed access.
    segmented_linked_list_iterator<L> it(&list);
    it.go_to(size);
    for (int32_t position = size; position < n; ++position) {
        it.current(false, false)->index = position;
        it.advance(nullptr);
    }
}

// Runs every element's destroy hook (a walk from the first element to the last), then empties
// the list as clear does: every element is popped with its destroy hook run once more (which
// finds nothing left to release) and every item is freed. A list whose only item is a kept empty
// tail keeps that item. Counts one list cleared.
template <class L>
void clear_counted(L& list) {
    using element = typename L::element_type;
    pipelines::count(pipelines::statistics.lists_cleared);
    bool at_end = true;
    segmented_linked_list_iterator<L> it(&list, &at_end);
    while (!at_end) {
        element_traits<element>::destroy(*it.current(false, false));
        it.advance(&at_end);
    }
    list.clear();
}

// Empties the list as clear_counted does, then frees a kept empty tail as well: the release of a
// list whose owner goes away, which must not leave an item behind. A loaded net may hold a list
// whose only item is empty (the list code's truncations leave such lists), and releasing the net
// frees it.
template <class L>
void release_counted(L& list) {
    clear_counted(list);
    list.pop_back(true, true);  // on a list without elements: frees the empty items, pops nothing
}

}  // namespace linked_list
