// The program's global allocation and release functions. Every form of operator new and
// operator delete goes through the memory manager, so that the per-thread hints steer the
// allocations of the program's own objects and of the standard library's containers alike.
//
// The throwing forms never return null: a request that cannot be served throws std::bad_alloc.
// The nothrow forms return null instead.
#include <cstddef>
#include <new>

#include "runtime/allocation_hints.h"
#include "runtime/memory_manager.h"

namespace {

void* allocate_or_throw(std::size_t size) {
    void* block = allocate_with_hints(size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

// An over-aligned request raises the heap alignment for this one request (a pool page is
// aligned to its size, 4096 bytes, which serves every alignment up to that).
void* allocate_aligned(std::size_t size, std::align_val_t alignment) {
    allocation_hints& hints = thread_allocation_hints;
    const auto wanted = static_cast<uint32_t>(alignment);
    if (hints.alignment >= wanted) {
        return allocate_with_hints(size);
    }
    const uint32_t saved = hints.alignment;
    hints.alignment = wanted;
    void* block = allocate_with_hints(size);
    if (hints.keep_alignment != 0) {
        hints.alignment = saved;
    }
    return block;
}

void* allocate_aligned_or_throw(std::size_t size, std::align_val_t alignment) {
    void* block = allocate_aligned(size, alignment);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

}  // namespace

void* operator new(std::size_t size) {
    return allocate_or_throw(size);
}
void* operator new[](std::size_t size) {
    return allocate_or_throw(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate_with_hints(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate_with_hints(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocate_aligned_or_throw(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocate_aligned_or_throw(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate_aligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate_aligned(size, alignment);
}

void operator delete(void* block) noexcept {
    release_with_hints(block);
}
void operator delete[](void* block) noexcept {
    release_with_hints(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    release_with_hints(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    release_with_hints(block);
}
void operator delete(void* block, std::size_t) noexcept {
    release_with_hints(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    release_with_hints(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
    release_with_hints(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
    release_with_hints(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    release_with_hints(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    release_with_hints(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    release_with_hints(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    release_with_hints(block);
}
