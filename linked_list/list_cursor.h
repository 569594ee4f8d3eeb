// A position over the items (segments) of a list: the current item and its number in the chain.
// Every list iterator holds one, and the echoline passes reposition that cursor directly when they
// jump in a ring.
//
// Every walk starts from the current item, never from the head, and never uses the list's
// cached index: a move of k items costs k link hops. A walk may leave the list by one step at
// either end (`item` null, `number` -1 or the item count); a walk that runs further stays off the
// list with `item` null and `number` counting on, and never follows a link of a missing item.
//
// Thread safety: a stack value of the thread that walks; the list must not change meanwhile.
// The cursor owns nothing.
#pragma once

#include <cstdint>

namespace linked_list {

// L is a list header (base_linked_list or a list derived from it).
template <class L>
struct base_linked_list_cursor {
    using list_type = L;
    using item_type = typename L::item_type;

    L* list;
    int32_t number;   // of the current item, 0 at the head
    item_type* item;  // null off either end of the list

    // A cursor without a list has no item; bind it before use.
    base_linked_list_cursor() : list(nullptr), number(0), item(nullptr) {}

    // Stands on the list's head, number 0.
    explicit base_linked_list_cursor(L* on) : list(nullptr), number(0), item(nullptr) {
        if (on != nullptr) {
            bind(on);
        }
    }

    // Stands on the list's head, number 0. REQUIRES: the list is given.
    void bind(L* on) {
        list = on;
        item = on->head;
        number = 0;
    }

    L* get_list() const { return list; }
    item_type* get_item() const { return item; }
    int32_t get_number() const { return number; }

    // The item n steps from the current one (forwards for n > 0, backwards for n < 0); the
    // cursor does not move. Null when the walk leaves the list.
    item_type* item_at_offset(int32_t n) const {
        item_type* at = item;
        for (; n > 0 && at != nullptr; --n) {
            at = at->next;
        }
        for (; n < 0 && at != nullptr; ++n) {
            at = at->prev;
        }
        return at;
    }

    // The item numbered k, walked to from the current item; the cursor does not move.
    item_type* item_numbered(int32_t k) const { return item_at_offset(k - number); }

    void move_by(int32_t n) {
        item = item_at_offset(n);
        number += n;
    }

    void seek(int32_t k) {
        item = item_numbered(k);
        number = k;
    }

    // One item on; the flag, when given, receives whether the cursor left the list.
    // REQUIRES: the cursor has an item.
    void next_item(bool* left_the_list) {
        item = item->next;
        ++number;
        if (left_the_list != nullptr) {
            *left_the_list = item == nullptr;
        }
    }

    // One item back; the flag, when given, receives whether the cursor arrived at the head.
    // REQUIRES: the cursor has an item.
    void prev_item(bool* at_head) {
        item = item->prev;
        --number;
        if (at_head != nullptr) {
            *at_head = number == 0;
        }
    }

    void go_to_head() {
        item = list->head;
        number = 0;
    }

    // Stands on the tail; on a list without items `item` is null and `number` -1.
    void go_to_tail() {
        item = list->tail;
        number = list->count - 1;
    }

    bool has_no_item() const { return item == nullptr; }
    bool is_at_head() const { return number == 0; }
    bool is_at_tail() const { return item == list->tail; }

    // Whether the current item is the one before the tail; false when there is no such item.
    bool is_before_tail() const {
        return item != nullptr && list->tail != nullptr && item == list->tail->prev;
    }
};

}  // namespace linked_list
