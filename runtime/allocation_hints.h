// The per-thread block of the runtime: the allocation hints that steer the next allocation or
// release of this thread, the entry counters of the re-entrant semaphores, and a text buffer for
// the status screen's number formatting.
//
// Thread safety: each thread has its own block; no lock is needed, and a hint that one thread
// sets never affects another. Every thread starts with the defaults below.
#pragma once

#include <cstdint>

inline constexpr int flexi_slot_count = 256;

struct allocation_hints {
    // Non-zero: the next request of at most one page is served from the page pool.
    uint8_t pool_hint = 0;
    // Set by its users (the list code, the net's loaders) around a release that may give back a
    // pool page, and cleared after it. The release does not read it: a block inside the pool's
    // address range always goes back to the pool and every other block to the heap, so a pool
    // page released without it is safe. Kept because its users set and clear it, and tests check
    // that none of them leaves it set.
    uint8_t free_check_bits = 0;
    // Alignment in bytes of the next heap request (4 or 16).
    uint32_t alignment = 4;
    // Non-zero: pool_hint stays set after a pool allocation.
    uint8_t keep_pool_hint = 0;
    // Non-zero: alignment stays as it is after a heap allocation.
    uint8_t keep_alignment = 0;
    // What the net file's pointer loaders copy into pool_hint and free_check_bits.
    int8_t pool_selector = 0;
    // How often this thread has entered each re-entrant semaphore, by the semaphore's slot.
    int32_t flexi_entry_counts[flexi_slot_count] = {};
    // The status screen formats its numbers here.
    char text_buffer[256] = {};
};

// The calling thread's block. Constant-initialised plain data, usable before main and from the
// allocation functions themselves.
//
// Reached with the local-exec model, which suits a block that is always part of the program
// itself. The initial-exec form that other files would otherwise use is rewritten by the linker
// into an instruction that sets no flags, after which the sanitizer build's null check of the
// block's address can read stale flags and report a null block.
extern thread_local constinit allocation_hints thread_allocation_hints
    __attribute__((tls_model("local-exec")));
