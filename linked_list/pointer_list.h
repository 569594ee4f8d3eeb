// The pointer lists: segmented lists of single pointers (to association cells) whose segments
// know the list they belong to, and whose header records the cell that owns the list. Every
// futureline element of the input and operant cells holds one.
//
// Two layers make up the type:
// - ..._base1<T>: a segmented list of pointers T whose segment carries, after its fill count,
//   `container`, the list that owns the item; 1020 pointers per segment.
// - ..._base2<T, Owner>: the first layer plus `owner`, the cell that owns the list (null until a
//   user sets it).
//
// Items. A segment keeps 1020 slots, the capacity that saved nets are cut by. With 8-byte
// pointers such an item (8192 bytes) no longer fits one 4096-byte pool page, so pointer-list
// items come from the aligned heap like every other item: the list writes 0 into the thread's
// pool_hint and free_check_bits around each allocation and release, so no pool page is taken
// and no pool request is left set behind.
//
// Invariants (besides those of every segmented list):
// - Every item appended by the list's own growth has `container` equal to the list's address.
// - A slot taken into use is not initialised: the caller stores the pointer. Popping ignores
//   destroy: the cells pointed to are not owned.
// - `container` and `owner` own nothing; they are back-pointers.
//
// Thread safety: as every segmented list: no lock of its own; the callers serialise access.
#pragma once

#include <cstdint>

#include "linked_list/base_linked_list.h"
#include "linked_list/segment.h"
#include "linked_list/segmented_linked_list.h"

namespace linked_list {

// Pointers per segment of a pointer list.
inline constexpr int pointer_list_capacity = 1020;

// The segment of a pointer list: Capacity pointers, the fill count and the owning list.
template <class T, int Capacity>
struct segmented_linked_list_segment_customsize__with_container_obj_ptr__base1
    : segment_slots<T, Capacity> {
    using slots = segment_slots<T, Capacity>;
    using list_header =
        base_linked_list<segmented_linked_list_segment_customsize__with_container_obj_ptr__base1>;
    using slots::count;
    using slots::elements;

    // Pointer-list items come from the aligned heap (see above).
    static constexpr uint8_t pool_bits = 0;
    // The list's growth stores itself in every new segment.
    static constexpr bool records_container = true;

    list_header* container = nullptr;

    // Stores the owning list.
    void set_container(list_header* list) { container = list; }

    // Takes the next free slot into use as it is: the caller stores the pointer.
    // REQUIRES: the segment is not full.
    T* segment_emplace_back() { return &elements[count++]; }

    // Gives up the last used slot; destroy is ignored, nothing pointed to is owned.
    // REQUIRES: count > 0.
    void segment_pop_back(bool /*destroy*/) { --count; }
};

// A segmented list of pointers T whose segments record the list.
template <class T>
struct segmented_linked_list_customsize__with_container_obj_ptr__base1
    : segmented_linked_list_customsize<
          T, segmented_linked_list_segment_customsize__with_container_obj_ptr__base1<
                 T, pointer_list_capacity>> {};

// A pointer list that also records the cell that owns it.
template <class T, class Owner>
struct segmented_linked_list_customsize__with_container_obj_ptr__base2
    : segmented_linked_list_customsize__with_container_obj_ptr__base1<T> {
    Owner* owner = nullptr;

    Owner* get_owner() const { return owner; }
    void set_owner(Owner* cell) { owner = cell; }
};

}  // namespace linked_list
