// Named binary semaphores without an owner, used as mutexes by the runtime.
//
// A semaphore starts with count 1 and never exceeds 1: a wait takes the count, a release gives it
// back and may come from another thread than the wait. Opening a name that is already open in
// this process gives the same semaphore with its current count.
//
// Thread safety: every function may be called from any thread on an open handle.
#pragma once

#include <cstdint>

namespace platform {

struct semaphore;

// Opens (or makes) the semaphore of this name; an empty name makes a private one.
// Returns null and sets the last error when it cannot be made.
semaphore* open_semaphore(const char* name);

// Waits up to the time-out in milliseconds (infinite: no time-out) for the count.
// Returns wait_object_0 when taken, wait_timeout, or wait_failed with the last error set
// (EBADF for a null handle).
uint32_t wait_semaphore(semaphore* handle, uint32_t timeout_ms);

// Gives the count back. Returns false with the last error EOVERFLOW when the semaphore was not
// taken (the count would exceed 1), or EBADF for a null handle.
bool release_semaphore(semaphore* handle);

// Drops this handle. Returns false with the last error EBADF for a null handle.
bool close_semaphore(semaphore* handle);

}  // namespace platform
