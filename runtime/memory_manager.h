// The page pool of the process and the allocation functions that every allocation goes through.
#pragma once

#include <cstddef>

#include "runtime/my_semaphore.h"

// Guards the page pool. Built before main, before every other ordered static object.
extern mySemaphore memory_manager_semaphore;

// Serves a request as the calling thread's allocation_hints say: a pool page, or an aligned
// heap block. Returns null when nothing can be had.
void* allocate_with_hints(std::size_t size);

// Releases a block of allocate_with_hints; null does nothing.
void release_with_hints(void* block);
