// The position with which a pass walks the elements of one segmented list: forwards and
// backwards, by steps or by jumps, and, in wrap mode, around the list as a ring (the echoline
// passes read their rings so).
//
// An iterator stands on slot `index` of the segment of its cursor's item; its position as an
// element index is number * capacity + index. It steps from slot to slot and follows the item
// links at segment ends; it never uses the list's indexed access or its cache.
//
// Past the end: `item` is null, or `item` is the tail and `index` is not below the tail's fill
// count. Since every item but the tail is full, this finds the end after the last element in
// every case: a full tail is left through its null `next`, and a kept empty tail is entered at
// slot 0, which is not in use.
//
// Traversal never fails: the end of the list is reported through a flag that the caller passes
// by pointer (or null when it does not want it). In wrap mode a step from the last element to the
// first does not write the flag, so a walk around a ring needs a count of its own. Positions
// outside the list are the caller's to avoid (REQUIRES lines below).
//
// Thread safety: a stack value of the thread that walks. It holds plain pointers into the list:
// appending elements elsewhere keeps it valid; removing the item it stands on leaves it dangling;
// no other thread may change the list meanwhile. The iterator owns nothing.
#pragma once

#include <cstdint>

#include "linked_list/list_cursor.h"
#include "math/type_array.h"

namespace linked_list {

// What an iterator hands out for its current element: the element's address, or for the float
// lists the holder of that address that the energy-level code works with.
template <class T>
struct element_handle {
    using type = T*;
    static type of(T* element) { return element; }
};

template <>
struct element_handle<type_array::NT_W<float>> {
    using type = type_array::NT_W_pointer<type_array::NT_W<float>>;
    static type of(type_array::NT_W<float>* element) { return type{element}; }
};

// L is a segmented list type (segmented_linked_list_customsize or a list derived from it).
template <class L>
struct segmented_linked_list_iterator {
    using list_type = L;
    using element_type = typename L::element_type;
    using item_type = typename L::item_type;
    using handle = typename element_handle<element_type>::type;

    static constexpr int32_t N = L::capacity;

    L* list;
    int32_t index;  // slot in the current segment; -1 after go_to_last on a list without elements
    base_linked_list_cursor<L> cursor;
    bool wrap;

    // Stands on the first slot of the list's head, wrap mode off. The flag, when given, receives
    // whether the list holds no element; an iterator without a list reports the end.
    explicit segmented_linked_list_iterator(L* on = nullptr, bool* at_end_flag = nullptr)
        : list(on), index(0), cursor(on), wrap(false) {
        if (at_end_flag != nullptr) {
            *at_end_flag = list_has_no_element();
        }
    }

    // As the constructor without the flag, leaving wrap mode as it is.
    void bind(L* on) {
        list = on;
        if (on != nullptr) {
            cursor.bind(on);
        }
        index = 0;
    }

    L* get_list() const { return list; }
    void set_wrap(bool ring) { wrap = ring; }

    // The head when the list holds an element, else null.
    item_type* first_segment() const { return list_has_no_element() ? nullptr : list->head; }

    // --- stepping ---

    // One element on. The flag, when given, receives whether the iterator is past the end; in
    // wrap mode a step past the last element lands on the first and leaves the flag unwritten.
    // REQUIRES: the iterator is not past the end (outside wrap mode, one step past is allowed).
    void advance(bool* at_end_flag) {
        ++index;
        if (index == N) {
            index = 0;
            cursor.item = cursor.item->next;
            ++cursor.number;
        }
        if (wrap && is_past_end()) {
            go_to_first();
            return;
        }
        if (at_end_flag != nullptr) {
            *at_end_flag = is_past_end();
        }
    }

    // n elements on (n > 0) or back (n < 0), walking from the current item. In wrap mode the
    // target is taken around the ring and the flag receives false; a wrap-mode iterator on a list
    // without elements stays where it is and reports the end. Otherwise the flag receives
    // whether the target is at or past the element count.
    // REQUIRES: outside wrap mode the target lies in 0 .. the element count.
    void advance_by(int32_t n, bool* at_end_flag) {
        const int32_t size = element_count();
        int32_t target = position() + n;
        if (wrap) {
            if (size == 0) {
                if (at_end_flag != nullptr) {
                    *at_end_flag = true;
                }
                return;
            }
            target %= size;
            if (target < 0) {
                target += size;
            }
        }
        const int32_t k = target / N;
        cursor.move_by(k - cursor.number);
        index = target - k * N;
        if (at_end_flag != nullptr) {
            *at_end_flag = target >= size;
        }
    }

    // One element back. The flag, when given, receives whether the iterator now stands on the
    // first element (it reports the arrival, not the leaving). In wrap mode a step back from the
    // first element stands on the last and leaves the flag unwritten; outside it, the step leaves
    // the list (item null, number -1, index capacity - 1), which is past the end.
    // REQUIRES: the iterator has an item.
    void retreat(bool* at_first_flag) {
        if (wrap && is_at_first()) {
            go_to_last();
            return;
        }
        --index;
        if (index == -1) {
            cursor.item = cursor.item->prev;
            --cursor.number;
            index = N - 1;
        }
        if (at_first_flag != nullptr) {
            *at_first_flag = is_at_first();
        }
    }

    // Stands on the first slot of the head; wrap mode unchanged.
    void go_to_first() {
        cursor.go_to_head();
        index = 0;
    }

    // Stands on the last element; behind a kept empty tail that is the last slot of the item
    // before it. On a list without elements `index` is -1 and the cursor is on the tail (null, or
    // the one empty item).
    void go_to_last() {
        cursor.go_to_tail();
        if (list_has_no_element()) {
            index = -1;
            return;
        }
        if (list->tail->segment.count == 0) {
            index = N - 1;
            cursor.item = list->tail->prev;
            --cursor.number;
            return;
        }
        index = list->tail->segment.count - 1;
    }

    // Stands on element i, walking from the current item. REQUIRES: 0 <= i <= element count.
    void go_to(int32_t i) {
        const int32_t k = i / N;
        cursor.seek(k);
        index = i - k * N;
    }

    // Stands on the first element byte-equal to the value; without one, on the last slot of the
    // tail segment (the last element when the tail is full, past the end otherwise).
    void go_to_element(const element_type& value) { go_to(index_of(value)); }

    // Moves by distance_to (value), without a flag.
    void advance_to(const element_type& value) { advance_by(distance_to(value), nullptr); }

    // --- reading ---

    // The current element. Unchecked: its slot's address without any test. Checked: no element
    // (null) when past the end or, unless skip_empty_test is set, when the list holds no element.
    handle current(bool checked, bool skip_empty_test) const {
        if (checked && (is_past_end() || (!skip_empty_test && list_has_no_element()))) {
            return element_handle<element_type>::of(nullptr);
        }
        return element_handle<element_type>::of(slot_address());
    }

    // Assigns the value to the current element. REQUIRES: the iterator stands on an element.
    void set_current(const element_type& value) { *slot_address() = value; }

    // number * capacity + index.
    int32_t position() const { return cursor.number * N + index; }

    // The element n places from the current one, without moving and without wrap.
    // REQUIRES: the place lies in 0 .. element count - 1.
    element_type* peek(int32_t n) const { return peek_at(position() + n); }

    // Element i of the list, walked to from the current item, without moving.
    // REQUIRES: 0 <= i < element count.
    element_type* peek_at(int32_t i) const {
        const int32_t k = i / N;
        return &cursor.item_numbered(k)->segment.elements[i - k * N];
    }

    // How many places on the first element byte-equal to the value lies, searching from slot 0
    // of the current segment on (an equal element earlier in the current segment gives a
    // negative distance). Without a match: the distance to the last slot of the tail segment.
    int32_t distance_to(const element_type& value) const {
        int32_t segments = 0;
        for (const item_type* at = cursor.item; at != nullptr; at = at->next) {
            const int slot = at->segment.segment_find(value);
            if (slot >= 0) {
                return segments * N - index + slot;
            }
            ++segments;
        }
        return segments * N - index - 1;
    }

    // The element index of the first element byte-equal to the value, searching from the head.
    // Without a match: item count * capacity - 1 (-1 for a list without items).
    int32_t index_of(const element_type& value) const {
        int32_t segments = 0;
        for (const item_type* at = list->head; at != nullptr; at = at->next) {
            const int slot = at->segment.segment_find(value);
            if (slot >= 0) {
                return segments * N + slot;
            }
            ++segments;
        }
        return segments * N - 1;
    }

    // --- position tests ---

    // True when the list holds no element or the iterator is past the end.
    bool at_end() const { return list_has_no_element() || is_past_end(); }

    bool is_at_first() const { return cursor.number == 0 && index == 0; }

    bool is_past_end() const {
        const item_type* item = cursor.item;
        return item == nullptr || (item == list->tail && index >= item->segment.count);
    }

    // Whether the iterator stands on the last element (behind a kept empty tail: the last slot of
    // the item before it). False for a list without items.
    bool is_at_last() const {
        const item_type* tail = list->tail;
        if (tail == nullptr) {
            return false;
        }
        const item_type* last = tail->segment.count == 0 ? tail->prev : tail;
        return last != nullptr && cursor.item == last && last->segment.count == index + 1;
    }

  private:
    // (item count - 1) * capacity + the tail's fill count; 0 without a head.
    int32_t element_count() const {
        if (list == nullptr || list->head == nullptr) {
            return 0;
        }
        return (list->count - 1) * N + list->tail->segment.count;
    }

    bool list_has_no_element() const {
        return list == nullptr || list->head == nullptr || list->head->segment.count == 0;
    }

    element_type* slot_address() const { return &cursor.item->segment.elements[index]; }
};

}  // namespace linked_list
