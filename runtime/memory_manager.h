// The memory manager: every allocation of the program goes through allocate_with_hints and every
// release through release_with_hints (the global operator new and delete are replaced).
//
// The calling thread's allocation_hints decide where a request goes: with pool_hint set, a
// request of at most one page takes a 4096-byte page of the page pool; otherwise the aligned
// heap serves it with the thread's alignment. The pool hands out pages from chunks of 1 MB that
// it commits once and never gives back. A release decides by the address alone: a block inside
// the pool's range goes back to the pool, every other block to the heap (free_check_bits play no
// part). No list item is a pool page: pointer-list items (8192 bytes with 8-byte pointers) no
// longer fit one, so pages serve requests made with pool_hint set and small requests that the
// heap refuses.
//
// Thread safety: the hints are per thread. "memory_manager_semaphore" serialises every use of
// the pool (taking and returning pages, growth); it is not re-entrant, so nothing under it takes
// a pool page. Heap requests take no lock.
// Invariants: a chunk is on the stack of chunks with free pages exactly while it has a free
// page, and at most once; every chunk lies inside the pool's address range, which outlives the
// pool's bookkeeping.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "runtime/my_semaphore.h"

// Guards the page pool. Built before main, before every other ordered static object.
extern mySemaphore memory_manager_semaphore;

inline constexpr uint32_t pool_page_size = 4096;
inline constexpr uint32_t pool_chunk_size = 1048576;
inline constexpr uint32_t pool_pages_per_chunk = pool_chunk_size / pool_page_size;
inline constexpr uint32_t pool_chunks_at_start = 64;

// How often a failed heap request is tried before it gives up.
inline constexpr int heap_tries = 100;

// One megabyte of pool pages.
struct pool_chunk {
    char* base = nullptr;
    uint32_t page_size = pool_page_size;
    // Indices of the free pages, used as a stack: filled 0..255, so page 255 goes first.
    std::vector<uint32_t> free_pages;
    // Whether the leak check scans the chunk (platform::scan_for_heap_pointers): from the first
    // page it hands out, so that the 64 chunks made at start cost the check nothing until used.
    bool scanned_for_heap_pointers = false;
};

struct memory_manager {
    uint32_t chunk_size = pool_chunk_size;
    uint32_t page_size = pool_page_size;
    // Candidates for the current chunk, used as a stack.
    std::vector<pool_chunk*> chunks_with_free_pages;
    // Every chunk ever made, by base address.
    std::map<char*, pool_chunk*> chunk_map;
    // Where pages are taken from; null until the first chunk exists.
    pool_chunk* current_chunk = nullptr;
};

// The pool of the process; null before init_memory_manager and after the pool's clean-up.
extern memory_manager* memory_manager_instance;

// Builds the pool with its 64 chunks. Called once, first thing in main.
void init_memory_manager();

// Serves a request as the calling thread's hints say; null when nothing can be had.
void* allocate_with_hints(std::size_t size);

// Releases a block of allocate_with_hints; null does nothing. A block inside the pool's range
// goes back to the pool whatever the hints say.
void release_with_hints(void* block);

// A free page of the pool; null when the pool does not exist or cannot grow.
void* pool_take_page();

// Gives a page back to its chunk; false when the pointer lies in no chunk.
// REQUIRES: memory_manager_semaphore is held.
bool pool_return_page(void* page);

// The chunk that contains the pointer, or null.
// REQUIRES: memory_manager_semaphore is held.
pool_chunk* find_pool_chunk(void* pointer);

// Makes chunks until the stack of chunks with free pages holds n; false when the system
// refuses more memory. REQUIRES: memory_manager_semaphore is held, or the pool is being built.
bool grow_pool(std::size_t n);

// Whether the pointer lies inside memory the pool has committed (also after its clean-up).
bool pointer_in_pool(const void* pointer);

// The aligned heap's allocation: (size, alignment) to a block, or null when the heap refuses.
using aligned_heap_function = void* (*)(std::size_t size, std::size_t alignment);

// Replaces the aligned heap's allocation that every heap try calls and returns the one it
// replaces; null brings back the system's. A seam for tests of the heap's failure paths; the
// release always goes to the system's aligned heap, so a replacement hands out such blocks or
// none.
aligned_heap_function set_aligned_heap(aligned_heap_function heap);

// Counters for tests: blocks handed out and not yet released by the allocation functions,
// free pages of the pool, and chunks made.
int64_t live_block_count();
std::size_t pool_free_page_count();
std::size_t pool_chunk_count();
