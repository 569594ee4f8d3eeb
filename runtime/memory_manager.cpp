#include "runtime/memory_manager.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "platform/heap.h"
#include "platform/virtual_memory.h"
#include "platform/wait.h"
#include "runtime/allocation_hints.h"
#include "runtime/static_order.h"

mySemaphore memory_manager_semaphore
    QUINDEL_INIT_ORDER(QUINDEL_INIT_MEMORY_MANAGER_SEMAPHORE)("memory_manager_semaphore");

memory_manager* memory_manager_instance = nullptr;

namespace {

// The pool's chunks are carved in order out of one reserved range, so whether a pointer is a
// pool page is a range test that needs no bookkeeping and stays valid after the clean-up.
// 16 GiB of address space: 16384 chunks.
constexpr std::size_t pool_reserved_bytes = std::size_t{16} << 30;

std::atomic<char*> pool_range_base{nullptr};
std::atomic<char*> pool_range_committed_end{nullptr};

std::atomic<int64_t> live_blocks{0};

std::atomic<aligned_heap_function> aligned_heap{platform::aligned_malloc};
std::size_t free_page_total = 0;  // guarded by memory_manager_semaphore

// The next 1 MB of the reserved range, committed; null when the system refuses.
char* commit_next_chunk() {
    char* base = pool_range_base.load();
    if (base == nullptr) {
        base = static_cast<char*>(platform::reserve_address_space(pool_reserved_bytes));
        if (base == nullptr) {
            return nullptr;
        }
        pool_range_base.store(base);
        pool_range_committed_end.store(base);
    }
    char* chunk = pool_range_committed_end.load();
    if (chunk + pool_chunk_size > base + pool_reserved_bytes ||
        !platform::commit_address_space(chunk, pool_chunk_size)) {
        return nullptr;
    }
    pool_range_committed_end.store(chunk + pool_chunk_size);
    return chunk;
}

// Holds "memory_manager_semaphore" for a scope. While it is held the thread's pool_hint is
// cleared, so that the pool's own allocations (chunk records, larger stacks, map nodes) come
// from the heap, and a heap failure under the lock cannot fall back to the pool: the lock is
// not re-entrant.
thread_local constinit bool holding_pool_lock = false;

class pool_lock_guard {
  public:
    pool_lock_guard() {
        memory_manager_semaphore.wait();
        holding_pool_lock = true;
        saved_pool_hint_ = thread_allocation_hints.pool_hint;
        thread_allocation_hints.pool_hint = 0;
    }
    ~pool_lock_guard() {
        thread_allocation_hints.pool_hint = saved_pool_hint_;
        holding_pool_lock = false;
        memory_manager_semaphore.release();
    }
    pool_lock_guard(const pool_lock_guard&) = delete;
    pool_lock_guard& operator=(const pool_lock_guard&) = delete;

  private:
    uint8_t saved_pool_hint_;
};

// The chunk to take the next page from, made current; null when the pool cannot grow.
pool_chunk* chunk_with_free_page(memory_manager& manager) {
    for (;;) {
        pool_chunk* current = manager.current_chunk;
        if (current != nullptr && !current->free_pages.empty()) {
            return current;
        }
        if (manager.chunks_with_free_pages.empty() && !grow_pool(1)) {
            return nullptr;
        }
        manager.current_chunk = manager.chunks_with_free_pages.back();
        if (manager.current_chunk->free_pages.empty()) {
            manager.chunks_with_free_pages.pop_back();
        }
    }
}

void remove_from_free_stack(memory_manager& manager, pool_chunk* chunk) {
    auto& stack = manager.chunks_with_free_pages;
    stack.erase(std::remove(stack.begin(), stack.end(), chunk), stack.end());
}

// Deletes the pool's bookkeeping at process exit; the page memory stays committed.
void memory_manager_cleanup() {
    memory_manager* manager = nullptr;
    {
        pool_lock_guard lock;
        manager = memory_manager_instance;
        memory_manager_instance = nullptr;
    }
    if (manager == nullptr) {
        return;
    }
    for (auto& entry : manager->chunk_map) {
        delete entry.second;
    }
    delete manager;
}

// The heap part of a request: up to heap_tries aligned allocations with the same alignment,
// sleeping 1 ms after each of the tries 2 to 99; then a small request falls back to the pool.
void* allocate_from_heap(std::size_t size, std::size_t alignment) {
    for (int attempt = 1; attempt <= heap_tries; ++attempt) {
        void* block = aligned_heap.load(std::memory_order_relaxed)(size, alignment);
        if (attempt >= 2 && attempt < heap_tries) {
            platform::sleep_ms(1);
        }
        if (block != nullptr) {
            return block;
        }
    }
    return size <= pool_page_size ? pool_take_page() : nullptr;
}

}  // namespace

bool grow_pool(std::size_t n) {
    memory_manager& manager = *memory_manager_instance;
    pool_chunk* last_made = nullptr;
    while (manager.chunks_with_free_pages.size() < n) {
        pool_chunk* chunk = nullptr;
        try {
            chunk = new pool_chunk();
            chunk->free_pages.reserve(pool_pages_per_chunk);
            manager.chunks_with_free_pages.reserve(manager.chunk_map.size() + 1);
            chunk->base = commit_next_chunk();
            if (chunk->base == nullptr) {
                delete chunk;
                return false;
            }
            manager.chunk_map.emplace(chunk->base, chunk);
        } catch (const std::bad_alloc&) {
            delete chunk;  // its committed megabyte stays unused inside the pool's range
            return false;
        }
        for (uint32_t page = 0; page < pool_pages_per_chunk; ++page) {
            chunk->free_pages.push_back(page);
        }
        manager.chunks_with_free_pages.push_back(chunk);
        free_page_total += pool_pages_per_chunk;
        last_made = chunk;
    }
    if (last_made != nullptr &&
        (manager.current_chunk == nullptr || manager.current_chunk->free_pages.empty())) {
        manager.current_chunk = last_made;
    }
    return true;
}

void init_memory_manager() {
    if (memory_manager_instance != nullptr) {
        return;
    }
    auto* manager = new memory_manager();
    memory_manager_instance = manager;
    grow_pool(1);
    grow_pool(pool_chunks_at_start);
    std::atexit(memory_manager_cleanup);
}

void* pool_take_page() {
    if (holding_pool_lock) {
        return nullptr;
    }
    pool_lock_guard lock;
    memory_manager* manager = memory_manager_instance;
    if (manager == nullptr) {
        return nullptr;
    }
    pool_chunk* current = chunk_with_free_page(*manager);
    if (current == nullptr) {
        return nullptr;
    }
    if (!current->scanned_for_heap_pointers) {
        platform::scan_for_heap_pointers(current->base, pool_chunk_size);
        current->scanned_for_heap_pointers = true;
    }
    const uint32_t index = current->free_pages.back();
    current->free_pages.pop_back();
    --free_page_total;
    if (current->free_pages.empty()) {
        remove_from_free_stack(*manager, current);
    }
    return current->base + std::size_t{index} * pool_page_size;
}

pool_chunk* find_pool_chunk(void* pointer) {
    memory_manager* manager = memory_manager_instance;
    if (manager == nullptr) {
        return nullptr;
    }
    char* address = static_cast<char*>(pointer);
    auto above = manager->chunk_map.upper_bound(address);
    if (above == manager->chunk_map.begin()) {
        return nullptr;
    }
    pool_chunk* chunk = std::prev(above)->second;
    return address < chunk->base + pool_chunk_size ? chunk : nullptr;
}

bool pool_return_page(void* page) {
    pool_chunk* chunk = find_pool_chunk(page);
    if (chunk == nullptr) {
        return false;
    }
    // Both stacks have room reserved for every entry they can hold, so returning a page
    // allocates nothing (it runs inside operator delete).
    const bool had_free_page = !chunk->free_pages.empty();
    const auto index =
        static_cast<uint32_t>((static_cast<char*>(page) - chunk->base) / pool_page_size);
    chunk->free_pages.push_back(index);
    ++free_page_total;
    if (!had_free_page) {
        memory_manager_instance->chunks_with_free_pages.push_back(chunk);
    }
    return true;
}

bool pointer_in_pool(const void* pointer) {
    const char* address = static_cast<const char*>(pointer);
    const char* base = pool_range_base.load();
    return base != nullptr && address >= base && address < pool_range_committed_end.load();
}

void* allocate_with_hints(std::size_t size) {
    allocation_hints& hints = thread_allocation_hints;
    void* block = nullptr;
    if (hints.pool_hint != 0 && size <= pool_page_size) {
        block = pool_take_page();
        if (hints.keep_pool_hint == 0) {
            hints.pool_hint = 0;
        }
    }
    if (block == nullptr) {
        block = allocate_from_heap(size == 0 ? 1 : size, hints.alignment);
        if (hints.keep_alignment == 0) {
            hints.alignment = 4;
        }
    }
    if (block != nullptr) {
        live_blocks.fetch_add(1, std::memory_order_relaxed);
    }
    return block;
}

void release_with_hints(void* block) {
    if (block == nullptr) {
        return;
    }
    live_blocks.fetch_sub(1, std::memory_order_relaxed);
    // A pool page always goes back to the pool: handed to the heap it would corrupt it. After
    // the pool's clean-up the page is simply dropped; its memory stays committed.
    if (pointer_in_pool(block)) {
        pool_lock_guard lock;
        if (memory_manager_instance != nullptr) {
            pool_return_page(block);
        }
        return;
    }
    platform::aligned_free(block);
}

aligned_heap_function set_aligned_heap(aligned_heap_function heap) {
    return aligned_heap.exchange(heap != nullptr ? heap : platform::aligned_malloc);
}

int64_t live_block_count() {
    return live_blocks.load();
}

std::size_t pool_free_page_count() {
    pool_lock_guard lock;
    return free_page_total;
}

std::size_t pool_chunk_count() {
    pool_lock_guard lock;
    return memory_manager_instance == nullptr ? 0 : memory_manager_instance->chunk_map.size();
}
