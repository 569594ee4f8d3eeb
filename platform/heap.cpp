/*
 * Thin wrappers over malloc and free, with posix_memalign for alignments beyond the fundamental
 * one, plus a builder for the attribute block the runtime classes keep on the process heap.
 */
#include "platform/heap.h"

#include <cstddef>
#include <cstdlib>

namespace platform {

void* heap_alloc(std::size_t size) {
    return std::malloc(size);
}

void heap_free(void* block) {
    std::free(block);
}

void* aligned_malloc(std::size_t size, std::size_t alignment) {
    // malloc already aligns to 16 bytes on this target.
    if (alignment <= alignof(std::max_align_t)) {
        return std::malloc(size);
    }
    void* block = nullptr;
    // posix_memalign returns non-zero on failure, for example when alignment is not a power-of-two
    // multiple of sizeof(void*), and the block is then given back as null.
    return posix_memalign(&block, alignment, size) == 0 ? block : nullptr;
}

void aligned_free(void* block) {
    std::free(block);
}

security_attributes* new_security_attributes(bool inherit) {
    auto* attributes = static_cast<security_attributes*>(heap_alloc(sizeof(security_attributes)));
    if (attributes != nullptr) {
        attributes->length = 12;
        attributes->descriptor = nullptr;
        attributes->inherit_handle = inherit ? 1 : 0;
    }
    return attributes;
}

}  // namespace platform
