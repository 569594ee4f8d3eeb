// The header of a segmented list: the doubly linked chain of items, the resolution of an item
// index from the nearer end with a one-entry cache, and the making and unmaking of one item.
//
// Invariants:
// - `count` is the number of items reachable from `head` through `next` and from `tail` through
//   `prev`; `head` is null exactly when `tail` is null and `count` is 0.
// - `cached_index` is -1, or an item index below `count` and `cached_item` is the item at that
//   index. Appending keeps the cache (no item changes its index); every removal of an item
//   clears it, so `get` never answers with an item that has left the list.
// - The header owns its items but its destructor frees nothing: whoever owns a list empties it
//   before abandoning it. A header copied by value shares the items (and a copy of the cache)
//   with its original; once either has lost an item the other no longer describes a list.
//
// Thread safety: no lock of its own; the callers serialise every change. `get` writes the cache
// even when its caller only reads, so all `get` calls on one list come from one thread at a time.
// A thread that reads a list while another thread may be resolving items in it (the status
// screen's redraw during a step) uses `get_uncached`, which neither reads nor writes the cache;
// it still needs the list's shape to stay put while it reads.
#pragma once

#include <cstdint>
#include <new>

#include "linked_list/item.h"
#include "linked_list/item_allocation.h"

namespace linked_list {

template <class S>
struct base_linked_list {
    using segment_type = S;
    using item_type = base_linked_list_item<S>;

    // The alignment of one item's allocation: 16 for element types that hold SSE vectors.
    static constexpr uint32_t item_alignment = alignof(item_type);

    int32_t count;           // items, not elements
    item_type* head;         // null when the list has no items
    item_type* tail;         // null when the list has no items
    int32_t cached_index;    // item index that `get` resolved last; -1 for none
    item_type* cached_item;  // the item at cached_index; null while there is none

    base_linked_list()
        : count(0), head(nullptr), tail(nullptr), cached_index(-1), cached_item(nullptr) {}

    // The destructor frees nothing; see the ownership rule above.
    ~base_linked_list() = default;

    base_linked_list(const base_linked_list&) = default;
    base_linked_list& operator=(const base_linked_list&) = default;

    // Empties the header without freeing anything: the items it referred to are abandoned.
    // For headers whose memory is being taken into use again as part of an element.
    void reset_header() {
        count = 0;
        head = nullptr;
        tail = nullptr;
        clear_cache();
    }

    // Forgets the resolved item. A loader that writes `count`, `head` and `tail` directly calls
    // it afterwards.
    void clear_cache() {
        cached_index = -1;
        cached_item = nullptr;
    }

    // The item at index i, walking from the nearer end and remembering the answer; a negative i
    // counts from the end. REQUIRES: -count <= i < count; one thread at a time (see above).
    item_type* get(int i) {
        if (i < 0) {
            i += count;
        }
        if (i == cached_index) {
            return cached_item;
        }
        item_type* item = walk_to(i);
        cached_index = i;
        cached_item = item;
        return item;
    }

    // The item at index i like `get`, without touching the cache: safe beside another thread's
    // `get` on the same list. REQUIRES: -count <= i < count.
    item_type* get_uncached(int i) const {
        if (i < 0) {
            i += count;
        }
        return walk_to(i);
    }

    item_type* get_head() const { return head; }
    item_type* get_tail() const { return tail; }
    // The item before the tail, over which the iterators step back past a kept empty tail.
    item_type* get_before_tail() const { return tail == nullptr ? nullptr : tail->prev; }
    bool has_no_head() const { return head == nullptr; }
    // The index of the last item; -1 for a list without items.
    int32_t last_item_index() const { return count - 1; }

    static item_type* item_prev(const item_type* item) { return item->prev; }
    static item_type* item_next(const item_type* item) { return item->next; }
    // The last used slot of the item's segment; -1 when it holds nothing.
    static int32_t item_last_slot(const item_type* item) { return item->segment.count - 1; }

    // Allocates and constructs a new item with every slot constructed and a fill count of 0,
    // and links it as the new tail. The cache stays valid. Throws std::bad_alloc, leaving the
    // list as it was, when no memory can be had. The caller sets the thread's pool_hint (the
    // list's append_segment does).
    item_type* append_new_item() {
        void* block = allocate_item_bytes(sizeof(item_type), item_alignment);
        item_type* item = ::new (block) item_type();
        if (tail != nullptr) {
            tail->next = item;
            item->prev = tail;
        } else {
            head = item;
        }
        ++count;
        tail = item;
        return item;
    }

    // Unlinks the item at `index` (negative counts from the end), destroys all of its slots and
    // frees it; clears the cache. `flag` has no effect. The caller sets the thread's
    // free_check_bits (the list's remove_segment does). REQUIRES: -count <= index < count.
    void remove_item(int index, bool flag = false) {
        (void)flag;
        if (index < 0) {
            index += count;
        }
        item_type* item = get(index);
        item_type* before = item->prev;
        item_type* after = item->next;
        item->~item_type();
        release_item_bytes(item);
        if (after != nullptr) {
            after->prev = before;
        }
        if (before != nullptr) {
            before->next = after;
        }
        if (index == 0) {
            head = after;
        }
        --count;
        clear_cache();
        if (index == count) {
            tail = before;
        }
    }

  private:
    // From the head for indices below count / 2, otherwise from the tail; at most count / 2
    // steps.
    item_type* walk_to(int i) const {
        const int half = count / 2;
        if (i < half) {
            item_type* item = head;
            for (int step = 0; step < i; ++step) {
                item = item->next;
            }
            return item;
        }
        item_type* item = tail;
        for (int step = count - i - 1; step > 0; --step) {
            item = item->prev;
        }
        return item;
    }
};

}  // namespace linked_list
