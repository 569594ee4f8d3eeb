// How a list item's memory is obtained and given back: through the memory manager, with the
// calling thread's allocation hints set for exactly that one request.
//
// Around appending an item the list writes the segment's pool bits into pool_hint (0 for every
// list, pointer lists included, so an item never comes from the page pool even when a caller
// left a pool request set) and clears pool_hint afterwards; around removing one it does the same
// with free_check_bits, which the release does not read. The item's own allocation raises the
// thread's alignment for that request only and puts the caller's value back, so that an alignment a
// caller keeps for itself (the net's load keeps 16) is not used up.
//
// Thread safety: the hints are the calling thread's own; two threads may allocate items of
// different lists at the same time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace linked_list {

// The bytes of one item, aligned to `alignment`. The thread's alignment reads the same
// afterwards. Throws std::bad_alloc when the memory manager has nothing: an item larger than a
// pool page has no fallback, and a list must never link a null item.
void* allocate_item_bytes(std::size_t size, uint32_t alignment);

// Gives the bytes of an item back to the memory manager, which returns a pool page to the pool
// and every other block to the heap by its address.
void release_item_bytes(void* block);

// Sets pool_hint for the allocation of one item and clears it at the end of the scope, also
// when the allocation throws.
class item_allocation_hints {
  public:
    explicit item_allocation_hints(uint8_t pool_bits);
    ~item_allocation_hints();
    item_allocation_hints(const item_allocation_hints&) = delete;
    item_allocation_hints& operator=(const item_allocation_hints&) = delete;
};

// Sets free_check_bits for the release of one item and clears them at the end of the scope. The
// release does not depend on them; the pair keeps the thread's hints as every user leaves them.
class item_release_hints {
  public:
    explicit item_release_hints(uint8_t pool_bits);
    ~item_release_hints();
    item_release_hints(const item_release_hints&) = delete;
    item_release_hints& operator=(const item_release_hints&) = delete;
};

}  // namespace linked_list
