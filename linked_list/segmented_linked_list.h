// The segmented list: a sequence of elements of one type, kept in a doubly linked chain of items
// of `capacity` elements each, growing and shrinking only at its end. Every cell population of
// the net lives in one.
//
// Invariants (besides those of base_linked_list):
// - Every item but the tail is full. The tail holds 1 to capacity elements, or none when
//   pop_back emptied it without freeing it (a kept empty tail); no other item is ever empty.
// - The size is (count - 1) * capacity + the tail's fill count when there is a head, else 0.
// - Element i lives in item i / capacity, slot i % capacity.
// - A slot is constructed when its item is allocated, brought to its empty state by the
//   element's init each time grow_to or emplace_back takes it into use, and releases what it
//   owns only in the element's destroy hook, when it is popped with destroy set. Freeing an item
//   runs the element destructors, which release nothing.
//
// Ownership: the list's destructor frees nothing. The owner empties the list (clear, or the
// records' clearing operations) before abandoning it. A list whose only item is a kept empty
// tail still owns that item after clear; grow_to reuses it later.
//
// Thread safety: no lock of its own. Every change and every use of at, set and get is
// serialised by the callers (at resolves its item through get, which writes the cache). A thread
// that reads the list while its owner's thread may be using it (the status screen's redraw
// during a step) reads through at_uncached and the const queries, which write nothing; the
// list's shape must not change meanwhile. The allocation hints that growing and shrinking set
// are per thread, so two threads may grow different lists at the same time.
#pragma once

#include <cstdint>
#include <type_traits>

#include "linked_list/base_linked_list.h"
#include "linked_list/element_traits.h"
#include "linked_list/segment.h"

namespace linked_list {

// S is the segment type: the element segment for every list of elements, the pointer segment
// for the pointer lists (pointer_list.h).
template <class T, class S = segmented_linked_list_segment_customsize__with_container_obj_ptr<T>>
struct segmented_linked_list_customsize : base_linked_list<S> {
    static_assert(std::is_same_v<typename S::element_type, T>);

    using base = base_linked_list<S>;
    using element_type = T;
    using segment_type = S;
    using item_type = typename base::item_type;

    static constexpr int capacity = S::capacity;

    using base::count;
    using base::head;
    using base::tail;

    // --- access and queries ---

    // Address of element i, or null when the list has no head. Resolves the item through the
    // cache. REQUIRES: 0 <= i < size() (a larger index below count * capacity names a slot that
    // is constructed but not in use).
    T* at(int i) {
        if (head == nullptr) {
            return nullptr;
        }
        return &this->get(i / capacity)->segment.elements[i % capacity];
    }

    // Address of element i like `at`, without touching the cache. REQUIRES: as for `at`.
    const T* at_uncached(int i) const {
        if (head == nullptr) {
            return nullptr;
        }
        return &this->get_uncached(i / capacity)->segment.elements[i % capacity];
    }

    // Address of the last element, or null when the list holds none. Behind a kept empty tail
    // the last element is the last slot of the (full) item before it.
    T* last() { return const_cast<T*>(last_element()); }
    const T* last() const { return last_element(); }

    // Assigns x to element i; nothing when the list has no head. REQUIRES: 0 <= i < size().
    void set(int i, const T& x) {
        if (T* slot = at(i)) {
            *slot = x;
        }
    }

    int32_t size() const {
        if (head == nullptr) {
            return 0;
        }
        return (count - 1) * capacity + tail->segment.count;
    }

    // size() - 1; -1 when the list has no head.
    int32_t last_index() const { return head == nullptr ? -1 : size() - 1; }

    // True when there is no head or the head holds no element.
    bool is_empty() const { return head == nullptr || head->segment.count == 0; }

    // True when there is a tail and it holds no element (a kept empty tail).
    bool tail_is_empty() const { return tail != nullptr && tail->segment.count == 0; }

    // The index of the first element whose bytes equal x's, or -1.
    int32_t find(const T& x) const {
        int32_t before = 0;
        for (const item_type* item = head; item != nullptr; item = item->next) {
            const int slot = item->segment.segment_find(x);
            if (slot >= 0) {
                return before + slot;
            }
            before += capacity;
        }
        return -1;
    }

    // Owner accessors. Only the pointer lists record an owner (pointer_list.h) and the list of
    // each segment; for a list of elements there is none to read or write.
    void* get_owner() const { return nullptr; }
    void set_owner(void*) {}

    // Stores this list as the item's container when its segments record one; returns the item.
    item_type* set_container(item_type* item) {
        if constexpr (S::records_container) {
            item->segment.set_container(this);
        }
        return item;
    }

    // --- growing, shrinking and clearing ---

    // Appends an item with the thread's pool_hint set to the segment's pool bits for exactly
    // that allocation; a segment that records its list gets this list as its container. Throws
    // std::bad_alloc when no memory can be had.
    item_type* append_segment() {
        item_allocation_hints hints(S::pool_bits);
        return set_container(this->append_new_item());
    }

    // Removes item i (negative counts from the end) with the thread's free_check_bits set to the
    // segment's pool bits for exactly that release. REQUIRES: -count <= i < count.
    void remove_segment(int i, bool flag = false) {
        item_release_hints hints(S::pool_bits);
        this->remove_item(i, flag);
    }

    // A new element at the end, in its empty state; a kept empty tail is filled before a new
    // item is allocated. Throws std::bad_alloc, leaving the list as it was, when a new item
    // cannot be allocated.
    T* emplace_back() {
        if (tail == nullptr || tail->segment.segment_is_full()) {
            append_segment();
        }
        return tail->segment.segment_emplace_back();
    }

    // emplace_back, then x assigned to the new element.
    T* push_back(const T& x) {
        T* slot = emplace_back();
        *slot = x;
        return slot;
    }

    // Removes the last element. Empty tail items met first are freed whatever free_empty says;
    // with destroy set the element's destroy hook runs; with free_empty set an item emptied by
    // the removal is freed, otherwise it stays as a kept empty tail. On a list without elements
    // it frees any empty items and removes nothing.
    void pop_back(bool destroy, bool free_empty) {
        while (tail != nullptr && tail->segment.count == 0) {
            remove_segment(-1);
        }
        if (tail == nullptr) {
            return;
        }
        tail->segment.segment_pop_back(destroy);
        if (free_empty && tail->segment.count == 0) {
            remove_segment(-1);
        }
    }

    // Pops elements (pop_back with the same flags) until n remain; nothing when n >= size().
    // REQUIRES: n >= 0.
    void truncate(int n, bool destroy, bool free_empty) {
        const int32_t current = size();
        if (n >= current) {
            return;
        }
        for (int32_t k = current - n; k > 0; --k) {
            pop_back(destroy, free_empty);
        }
    }

    // Appends elements in their empty state until there are n; nothing when n <= size().
    // Throws std::bad_alloc when an item cannot be allocated; the elements appended before stay.
    void grow_to(int n) {
        const int32_t current = size();
        if (current >= n) {
            return;
        }
        for (int32_t k = n - current; k > 0; --k) {
            emplace_back();
        }
    }

    // truncate (n, destroy, free_empty) when n is below the size, else grow_to (n).
    // REQUIRES: n >= 0.
    void resize(int n, bool destroy, bool free_empty) {
        if (n < size()) {
            truncate(n, destroy, free_empty);
        } else {
            grow_to(n);
        }
    }

    // Resizes without destroy hooks, keeping the last item it empties.
    void resize(int n) { resize(n, false, false); }

    // Empties a list that holds elements, running the destroy hooks and freeing every item; a
    // list whose only item is a kept empty tail keeps that item.
    void clear() { clear(true); }

    // As clear, running the destroy hooks only when destroy is set.
    void clear(bool destroy) {
        if (head != nullptr && size() > 0) {
            truncate(0, destroy, true);
        }
    }

  private:
    const T* last_element() const {
        if (tail == nullptr) {
            return nullptr;
        }
        if (tail->segment.count > 0) {
            return &tail->segment.elements[tail->segment.count - 1];
        }
        const item_type* before = tail->prev;
        return before == nullptr ? nullptr : &before->segment.elements[capacity - 1];
    }
};

}  // namespace linked_list
