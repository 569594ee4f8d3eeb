// Results and time-outs of the blocking calls of the platform layer: a wait ends because its
// object was signalled, because its time ran out, because an asynchronous procedure call ran
// (alertable waits only), or because the call failed.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr uint32_t infinite = 0xFFFFFFFFu;

inline constexpr uint32_t wait_object_0 = 0x00000000u;
inline constexpr uint32_t wait_abandoned = 0x00000080u;
inline constexpr uint32_t wait_io_completion = 0x000000C0u;
inline constexpr uint32_t wait_timeout = 0x00000102u;
inline constexpr uint32_t wait_failed = 0xFFFFFFFFu;

// Sleeps the calling thread for the given milliseconds (infinite: for ever).
void sleep_ms(uint32_t milliseconds);

// An asynchronous procedure call: a routine and the argument it is called with.
using apc_routine = void (*)(uintptr_t argument);

// Queues a call to run on the calling thread at its next alertable wait or sleep.
// Returns false (last error ENOMEM) when the queue cannot take it.
bool queue_apc_to_current_thread(apc_routine routine, uintptr_t argument);

// Runs the calling thread's queued calls in their order; returns true when any ran.
bool run_queued_apcs();

// Sleeps like sleep_ms, but returns wait_io_completion at once after running the thread's
// queued calls when there are any; otherwise returns 0 after the sleep.
uint32_t sleep_alertable(uint32_t milliseconds);

}  // namespace platform
