// Manual-reset events: once set, an event stays signalled for every waiter until it is reset.
// A pulse releases the threads waiting at that moment and leaves the event not signalled.
// Opening a name that is already open in this process gives the same event.
//
// Thread safety: every function may be called from any thread on an open handle.
#pragma once

#include <cstdint>

namespace platform {

struct event;

// Opens (or makes) a manual-reset event of this name, not signalled when new; an empty name
// makes a private one. Returns null and sets the last error when it cannot be made.
event* open_event(const char* name);

// Waits up to the time-out (infinite: no time-out) for the event. An alertable wait first runs
// the calling thread's queued asynchronous calls, and returns wait_io_completion when any ran.
// Returns wait_object_0 when signalled, wait_timeout, or wait_failed (EBADF for null).
uint32_t wait_event(event* handle, uint32_t timeout_ms, bool alertable);

// Signals the event. Returns false with EBADF for a null handle.
bool set_event(event* handle);

// Makes the event not signalled. Returns false with EBADF for a null handle.
bool reset_event(event* handle);

// Releases the threads waiting now and leaves the event not signalled.
// Returns false with EBADF for a null handle.
bool pulse_event(event* handle);

// Drops this handle. Returns false with EBADF for a null handle.
bool close_event(event* handle);

}  // namespace platform
