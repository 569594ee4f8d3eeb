// The memory of list items: the memory manager's entry points with the thread's hints set.
#include "linked_list/item_allocation.h"

#include <new>

#include "runtime/allocation_hints.h"
#include "runtime/memory_manager.h"

namespace linked_list {

// Raises the thread's alignment for this one request and puts the caller's value back afterwards,
// so an alignment the caller keeps for itself survives.
void* allocate_item_bytes(std::size_t size, uint32_t alignment) {
    allocation_hints& hints = thread_allocation_hints;
    const uint32_t saved = hints.alignment;
    hints.alignment = alignment;
    void* block = allocate_with_hints(size);
    // The restore comes before the null test, so the thrown bad_alloc leaves the caller's
    // alignment in place.
    hints.alignment = saved;
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

void release_item_bytes(void* block) {
    release_with_hints(block);
}

item_allocation_hints::item_allocation_hints(uint8_t pool_bits) {
    thread_allocation_hints.pool_hint = pool_bits;
}

// Clears to 0 rather than restoring the earlier value.
item_allocation_hints::~item_allocation_hints() {
    thread_allocation_hints.pool_hint = 0;
}

item_release_hints::item_release_hints(uint8_t pool_bits) {
    thread_allocation_hints.free_check_bits = pool_bits;
}

// Likewise clears to 0, not to the earlier value.
item_release_hints::~item_release_hints() {
    thread_allocation_hints.free_check_bits = 0;
}

}  // namespace linked_list
