// Test helpers that look at a list's chain of items directly: its shape, its invariants, and
// freeing every item it still owns (the list's destructor frees nothing).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "linked_list/segmented_linked_list.h"

namespace list_test {

// The items of a list in chain order, from the head.
template <class L>
std::vector<typename L::item_type*> items_of(const L& list) {
    std::vector<typename L::item_type*> items;
    for (auto* item = list.head; item != nullptr; item = item->next) {
        items.push_back(item);
    }
    return items;
}

// Frees every item, kept empty tails included, without running destroy hooks.
template <class L>
void release_all(L& list) {
    while (list.count > 0) {
        list.remove_segment(-1);
    }
}

// Checks the links, the counts, the cache and, unless the items were made one by one without
// elements, the rule that every item but the tail is full. Allocates nothing when the list is
// sound.
template <class L>
testing::AssertionResult list_is_sound(const L& list, bool check_fill = true) {
    using item_type = typename L::item_type;
    if ((list.head == nullptr) != (list.tail == nullptr) ||
        (list.head == nullptr) != (list.count == 0)) {
        return testing::AssertionFailure() << "head, tail and count disagree";
    }
    int32_t forward = 0;
    const item_type* previous = nullptr;
    bool cache_seen = list.cached_index == -1;
    for (const item_type* item = list.head; item != nullptr; item = item->next) {
        if (item->prev != previous) {
            return testing::AssertionFailure() << "item " << forward << " has a wrong prev";
        }
        const int32_t fill = item->segment.count;
        if (fill < 0 || fill > L::capacity) {
            return testing::AssertionFailure() << "item " << forward << " holds " << fill;
        }
        if (check_fill && item != list.tail && fill != L::capacity) {
            return testing::AssertionFailure() << "item " << forward << " is not full";
        }
        if (forward == list.cached_index) {
            cache_seen = list.cached_item == item;
        }
        if (reinterpret_cast<uintptr_t>(item) % alignof(item_type) != 0) {
            return testing::AssertionFailure() << "item " << forward << " is misaligned";
        }
        previous = item;
        ++forward;
    }
    if (previous != list.tail || forward != list.count) {
        return testing::AssertionFailure() << "the chain ends elsewhere than the tail";
    }
    if (!cache_seen) {
        return testing::AssertionFailure()
               << "cached_index " << list.cached_index << " does not name cached_item";
    }
    return testing::AssertionSuccess();
}

}  // namespace list_test
