// Worker threads.
//
// A thread runs its routine with its parameter and ends when the routine returns; nothing has to
// wait for it, and an ended thread keeps no stack. It begins with the asynchronous signals
// blocked (the signal thread handles those) and in the default floating-point mode: round to
// nearest, no flush-to-zero, no denormals-are-zero, every exception masked.
//
// A handle stays valid until close_thread, also after the thread ended, and keeps the exit code.
// Thread safety: every function may be called from any thread on an open handle.
#pragma once

#include <cstdint>

namespace platform {

struct thread;

using thread_routine = uint32_t (*)(void* parameter);

// The exit code of a thread that is still running.
inline constexpr uint32_t still_active = 259;

// The priority that every thread starts with.
inline constexpr int32_t priority_normal = 0;

// The value that get_thread_priority gives on failure.
inline constexpr int32_t priority_error = 2147483647;

// Starts a thread; stack_size 0 takes the default. Stores a process-unique id (never 0).
// Returns null and sets the last error when the thread cannot be started.
thread* start_thread(thread_routine routine, void* parameter, uint32_t stack_size,
                     uint32_t* thread_id);

// Waits up to the time-out (infinite: no time-out) for the thread to end.
// Returns wait_object_0, wait_timeout, or wait_failed with EBADF for a null handle.
uint32_t wait_thread(thread* handle, uint32_t timeout_ms);

// Stores the routine's result, or still_active while it runs. False with EBADF for null.
bool get_exit_code(thread* handle, uint32_t* exit_code);

// Threads here are never suspended: resuming gives the previous suspend count 0, and
// suspending fails (-1) with ENOTSUP. Both give -1 with EBADF for a null handle.
int32_t resume_thread(thread* handle);
int32_t suspend_thread(thread* handle);

// Scheduling hints. The priority and the boost flag are kept on the handle and read back; they
// do not change how the kernel schedules the thread. Failures (null handle) set EBADF.
int32_t get_thread_priority(thread* handle);  // priority_error on failure
bool set_thread_priority(thread* handle, int32_t priority);
bool set_thread_priority_boost(thread* handle, bool disabled);
bool get_thread_priority_boost(thread* handle, bool* disabled);

// Binds the running thread to the processors of the mask; returns the previous mask, or 0 with
// the last error set (ESRCH when the thread has ended, EINVAL for a mask the kernel refuses).
uint64_t set_thread_affinity_mask(thread* handle, uint64_t mask);

// Records the preferred processor and returns the previous one (0 at first); -1 with EBADF for
// a null handle.
int32_t set_thread_ideal_processor(thread* handle, uint32_t processor);

// Times in 100-nanosecond units: creation and exit as time since 1601-01-01 UTC (exit 0 while
// running), kernel and user as processor time used. False with EBADF for a null handle.
bool get_thread_times(thread* handle, uint64_t* creation, uint64_t* exit, uint64_t* kernel,
                      uint64_t* user);

// Drops the handle; the thread itself runs on. False with EBADF for a null handle.
bool close_thread(thread* handle);

}  // namespace platform
