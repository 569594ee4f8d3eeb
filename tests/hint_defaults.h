// Test helper: puts the calling thread's allocation hints back to the defaults every thread
// starts with, so that a test that sets a hint cannot leak it into the next one, and tells
// whether they are at those defaults.
#pragma once

#include "runtime/allocation_hints.h"

inline void reset_thread_allocation_hints() {
    allocation_hints& hints = thread_allocation_hints;
    hints.pool_hint = 0;
    hints.free_check_bits = 0;
    hints.alignment = 4;
    hints.keep_pool_hint = 0;
    hints.keep_alignment = 0;
    hints.pool_selector = 0;
}

// Whether the calling thread's allocation hints are the defaults every thread starts with.
inline bool thread_allocation_hints_are_defaults() {
    const allocation_hints& hints = thread_allocation_hints;
    return hints.pool_hint == 0 && hints.free_check_bits == 0 && hints.alignment == 4 &&
           hints.keep_pool_hint == 0 && hints.keep_alignment == 0 && hints.pool_selector == 0;
}
