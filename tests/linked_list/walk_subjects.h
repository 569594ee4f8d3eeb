// Lists for the walking tests: a list of numbered hooked values (element i holds i) of a given
// size, optionally with a kept empty tail, owned by a holder that frees every item at the end of
// the test, also when an assertion has cut it short.
#pragma once

#include <cstdint>

#include "linked_list/segmented_linked_list.h"
#include "list_probe.h"
#include "test_elements.h"

namespace list_test {

using numbered_list = linked_list::segmented_linked_list_customsize<hooked_value>;
inline constexpr int numbered_capacity = numbered_list::capacity;

// Owns a list and frees all of its items when it goes.
template <class L>
struct owned_list {
    L list;
    owned_list() = default;
    ~owned_list() { release_all(list); }
    owned_list(const owned_list&) = delete;
    owned_list& operator=(const owned_list&) = delete;
};

// Appends the values 0 .. size - 1; with a kept empty tail, one more element is pushed and
// popped without freeing its item. REQUIRES: a kept empty tail only after a full item.
inline void fill_numbered(numbered_list& list, int size, bool kept_empty_tail) {
    for (int k = 0; k < size + (kept_empty_tail ? 1 : 0); ++k) {
        hooked_value v;
        v.value = k;
        v.state = hooked_value::in_use;
        list.push_back(v);
    }
    if (kept_empty_tail) {
        list.pop_back(false, false);
    }
}

// The number in the chain of the item, or -1 for null (or an item not in the list).
template <class L>
int item_number(const L& list, const typename L::item_type* item) {
    int number = 0;
    for (auto* at = list.head; at != nullptr; at = at->next, ++number) {
        if (at == item) {
            return number;
        }
    }
    return -1;
}

}  // namespace list_test
