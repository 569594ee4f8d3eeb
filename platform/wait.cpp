/*
 * Sleeps, and keeps a per-thread queue of deferred calls: queue_apc_to_current_thread appends to
 * the caller's queue, and sleep_alertable runs everything queued instead of sleeping.
 */
#include "platform/wait.h"

#include <time.h>

#include <cerrno>
#include <new>
#include <utility>
#include <vector>

#include "platform/errors.h"

namespace platform {

namespace {

struct queued_apc {
    apc_routine routine;
    uintptr_t argument;
};

// Each thread's queue of asynchronous calls; only the thread itself queues and runs them.
thread_local std::vector<queued_apc> thread_apcs;

}  // namespace

void sleep_ms(uint32_t milliseconds) {
    if (milliseconds == infinite) {
        for (;;) {
            // An infinite sleep never returns; nanosleep runs a day at a time.
            struct timespec day = {86400, 0};
            nanosleep(&day, nullptr);
        }
    }
    struct timespec remaining = {static_cast<time_t>(milliseconds / 1000),
                                 static_cast<long>(milliseconds % 1000) * 1000000L};
    // On EINTR nanosleep stores the time left in remaining, so the sleep resumes rather than
    // restarts: 1500 ms starts as 1 s and 500000000 ns.
    while (nanosleep(&remaining, &remaining) == -1 && errno == EINTR) {
    }
}

bool queue_apc_to_current_thread(apc_routine routine, uintptr_t argument) {
    try {
        thread_apcs.push_back({routine, argument});
        return true;
    } catch (const std::bad_alloc&) {
        set_last_error(ENOMEM);
        return false;
    }
}

bool run_queued_apcs() {
    if (thread_apcs.empty()) {
        return false;
    }
    std::vector<queued_apc> due;
    // Swapping the queue out first lets a routine queue new calls; those wait for the next run
    // instead of extending this loop.
    due.swap(thread_apcs);
    for (const queued_apc& call : due) {
        call.routine(call.argument);
    }
    return true;
}

uint32_t sleep_alertable(uint32_t milliseconds) {
    // When calls were due, running them replaces the sleep.
    if (run_queued_apcs()) {
        return wait_io_completion;
    }
    sleep_ms(milliseconds);
    return 0;
}

}  // namespace platform
