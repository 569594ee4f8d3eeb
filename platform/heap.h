// The process heap and the security-attribute blocks that the runtime classes keep on it.
//
// The semaphores, threads and events each own a small attribute block allocated from the process
// heap, not through the program's replaced allocation functions. On this platform the block
// carries no security meaning; it keeps the length and the inheritance flag that its owner set.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

struct security_attributes {
    uint32_t length;         // the record length the owner wrote (12)
    void* descriptor;        // always null: no security descriptor
    int32_t inherit_handle;  // 1 when handles are meant to be inheritable
};

// Allocates from the process heap (malloc); null when the heap refuses.
void* heap_alloc(std::size_t size);

// Frees a block of heap_alloc; null does nothing.
void heap_free(void* block);

// Allocates a block aligned to the power of two `alignment` (4, 16, ...); null when refused.
// Release it with aligned_free.
void* aligned_malloc(std::size_t size, std::size_t alignment);

// Frees a block of aligned_malloc; null does nothing.
void aligned_free(void* block);

// A new attribute block {12, null, inherit} on the process heap; null when the heap refuses.
security_attributes* new_security_attributes(bool inherit);

}  // namespace platform
