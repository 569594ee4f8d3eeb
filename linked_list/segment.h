// The segment of a list item: a fixed-capacity array of whole elements and the number of slots
// in use, with the per-segment halves of taking a slot into use and giving it up.
//
// segment_slots holds what every segment has (the slots, the fill count, access and search);
// the element segment below adds the element's init and destroy hooks, and the pointer lists'
// segment (pointer_list.h) adds the back-pointer to its list.
//
// Invariant: the slots in use are always the prefix 0 .. count - 1. Every slot, used or not, holds
// a constructed element: all of them are constructed when the segment is, and destroyed with it.
//
// Thread safety: none of its own; the list that owns the segment serialises access to it.
#pragma once

#include <cstdint>
#include <cstring>

#include "linked_list/element_traits.h"

namespace linked_list {

template <class T, int Capacity>
struct segment_slots {
    static_assert(Capacity > 0);

    using element_type = T;
    static constexpr int capacity = Capacity;

    T elements[capacity];
    int32_t count;

    // Constructs every slot: a value without a constructor of its own starts as zero bytes.
    segment_slots() : elements(), count(0) {}

    segment_slots(const segment_slots&) = delete;
    segment_slots& operator=(const segment_slots&) = delete;

    // Address of slot k, used or not. REQUIRES: 0 <= k < capacity.
    T* segment_at(int k) { return &elements[k]; }
    const T* segment_at(int k) const { return &elements[k]; }

    // Address of the last slot in use. REQUIRES: count > 0.
    T* segment_last() { return &elements[count - 1]; }

    // Assigns x to slot k. REQUIRES: 0 <= k < capacity.
    void segment_set(int k, const T& x) { elements[k] = x; }

    // The first used slot whose bytes equal x's bytes, or -1. A byte comparison, not the
    // element's own equality: +0.0 and -0.0 differ, identical NaN patterns match.
    int segment_find(const T& x) const {
        for (int k = 0; k < count; ++k) {
            if (std::memcmp(static_cast<const void*>(&elements[k]), static_cast<const void*>(&x),
                            sizeof(T)) == 0) {
                return k;
            }
        }
        return -1;
    }

    bool segment_is_full() const { return count == capacity; }
    bool segment_is_empty() const { return count == 0; }
    int32_t get_count() const { return count; }
};

template <list_element T>
struct segmented_linked_list_segment_customsize__with_container_obj_ptr
    : segment_slots<T, element_traits<T>::capacity> {
    using traits = element_traits<T>;
    using slots = segment_slots<T, traits::capacity>;
    using slots::count;
    using slots::elements;

    // The pool bits that the list writes into pool_hint and free_check_bits around allocating
    // and releasing an item of this segment: 0, so element items always come from and go back to
    // the heap, also when a caller has left a pool request set.
    static constexpr uint8_t pool_bits = 0;
    // Element segments do not know their list.
    static constexpr bool records_container = false;

    // Takes the next free slot into use in its empty state and returns it.
    // REQUIRES: the segment is not full.
    T* segment_emplace_back() {
        T* slot = &elements[count];
        traits::init(*slot);
        ++count;
        return slot;
    }

    // Gives up the last used slot; with destroy set, the element then releases what it owns.
    // REQUIRES: count > 0.
    void segment_pop_back(bool destroy) {
        --count;
        if (destroy) {
            traits::destroy(elements[count]);
        }
    }
};

}  // namespace linked_list
