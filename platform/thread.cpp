/*
 * Runs worker routines on detached POSIX threads, each tracked through a record shared by
 * reference count. start_thread creates the record with two references, starts run_thread on it
 * and returns the record as the handle. run_thread stores the kernel thread id, calls the routine,
 * then, under the record's mutex, stores the exit code, end time and processor times, wakes any
 * waiter and drops its reference. close_thread drops the handle's reference, so the record lives
 * until both the thread and the handle are done, in either order.
 */
#include "platform/thread.h"

#include <fenv.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/errors.h"
#include "platform/wait.h"

namespace platform {

// The record shared by the handle and the running thread; the fields after the mutex are read and
// written only under it.
struct thread {
    thread_routine routine = nullptr;
    void* parameter = nullptr;

    // The handle and the running thread each hold one reference.
    std::atomic<int> references{2};

    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;
    // Stays still_active until run_thread stores the routine's result, so get_exit_code on a
    // running thread gives 259.
    uint32_t exit_code = still_active;
    // Zero until run_thread stores it, which may be after start_thread has returned;
    // set_thread_affinity_mask treats zero as a thread it cannot reach yet.
    pid_t kernel_id = 0;  // valid while !finished
    int32_t priority = priority_normal;
    bool boost_disabled = false;
    uint32_t ideal_processor = 0;
    uint64_t creation_time = 0;
    uint64_t exit_time = 0;
    uint64_t kernel_time = 0;
    uint64_t user_time = 0;
};

namespace {

// Ids come from this counter, not from the system; the first thread gets 1.
std::atomic<uint32_t> next_thread_id{1};

// 100-ns intervals between 1601-01-01 and 1970-01-01.
constexpr uint64_t epoch_offset_100ns = 116444736000000000ull;

// Wall-clock time in 100-ns units since 1601: tv_sec 1 and tv_nsec 250 give the offset plus
// 10000000 plus 2, the remainder under 100 ns dropped.
uint64_t now_since_1601() {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return epoch_offset_100ns + static_cast<uint64_t>(now.tv_sec) * 10000000ull +
           static_cast<uint64_t>(now.tv_nsec) / 100;
}

// Seconds and microseconds in 100-ns units: 2 s and 5 us give 20000050.
uint64_t timeval_100ns(const struct timeval& value) {
    return static_cast<uint64_t>(value.tv_sec) * 10000000ull +
           static_cast<uint64_t>(value.tv_usec) * 10;
}

void release_reference(thread* handle) {
    // fetch_sub returns the count before the decrement, so only the caller that drops the last of
    // the two references sees 1 and deletes.
    if (handle->references.fetch_sub(1) == 1) {
        delete handle;
    }
}

// Every signal except those a thread's own faults raise, to be blocked around thread creation.
sigset_t async_signals() {
    sigset_t set;
    sigfillset(&set);
    // Signals raised by the thread's own faults stay deliverable to it.
    for (int synchronous : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS}) {
        sigdelset(&set, synchronous);
    }
    return set;
}

void* run_thread(void* argument) {
    auto* handle = static_cast<thread*>(argument);
    // Sets the default floating-point environment instead of the one inherited from the creating
    // thread.
    fesetenv(FE_DFL_ENV);
    {
        std::lock_guard<std::mutex> guard(handle->mutex);
        // Stored under the mutex because set_thread_affinity_mask reads it under the same lock.
        handle->kernel_id = static_cast<pid_t>(syscall(SYS_gettid));
    }

    const uint32_t result = handle->routine(handle->parameter);

    // RUSAGE_THREAD measures only the calling thread, so the times must be taken here, on the
    // thread itself, before it ends.
    struct rusage usage = {};
    getrusage(RUSAGE_THREAD, &usage);
    {
        std::lock_guard<std::mutex> guard(handle->mutex);
        // The results are stored in the same locked step that sets finished, so a waiter that sees
        // finished also sees the exit code and times.
        handle->exit_code = result;
        handle->finished = true;
        handle->exit_time = now_since_1601();
        handle->kernel_time = timeval_100ns(usage.ru_stime);
        handle->user_time = timeval_100ns(usage.ru_utime);
    }
    // Waiters recheck finished through their predicate, so notifying after the unlock is enough.
    handle->ended.notify_all();
    // The record may be freed here if the handle was already closed, so the thread does not touch
    // it afterwards.
    release_reference(handle);
    return nullptr;
}

}  // namespace

thread* start_thread(thread_routine routine, void* parameter, uint32_t stack_size,
                     uint32_t* thread_id) {
    thread* handle = nullptr;
    try {
        // An allocation failure becomes null with ENOMEM instead of an escaping exception.
        handle = new thread();
    } catch (...) {
        set_last_error(ENOMEM);
        return nullptr;
    }
    handle->routine = routine;
    handle->parameter = parameter;
    handle->creation_time = now_since_1601();

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // Detached, so an ended thread's stack is freed without a join; wait_thread waits on the
    // condition variable instead.
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    if (stack_size != 0) {
        // Sizes below PTHREAD_STACK_MIN are raised to it, since pthread_attr_setstacksize refuses
        // smaller ones.
        size_t size = stack_size < PTHREAD_STACK_MIN ? PTHREAD_STACK_MIN : stack_size;
        pthread_attr_setstacksize(&attributes, size);
    }

    // The new thread inherits this mask, so no asynchronous signal can reach it before it runs.
    sigset_t blocked = async_signals();
    sigset_t previous;
    // The previous mask is restored right after creation, so only the new thread keeps the blocked
    // set.
    pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    pthread_t pthread;
    const int error = pthread_create(&pthread, &attributes, run_thread, handle);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    pthread_attr_destroy(&attributes);

    if (error != 0) {
        // The thread never started, so neither reference is in use and the record is deleted
        // directly.
        delete handle;
        set_last_error(error);
        return nullptr;
    }
    // An id is drawn only after a successful start, so failed starts use none.
    if (thread_id != nullptr) {
        *thread_id = next_thread_id.fetch_add(1);
    }
    return handle;
}

uint32_t wait_thread(thread* handle, uint32_t timeout_ms) {
    if (handle == nullptr) {
        return fail_with(EBADF, wait_failed);
    }
    std::unique_lock<std::mutex> lock(handle->mutex);
    // The predicate returns at once for a thread that has already ended and absorbs spurious
    // wake-ups.
    auto done = [handle] { return handle->finished; };
    if (timeout_ms == infinite) {
        handle->ended.wait(lock, done);
    } else if (!handle->ended.wait_for(lock, std::chrono::milliseconds(timeout_ms), done)) {
        return wait_timeout;
    }
    return wait_object_0;
}

bool get_exit_code(thread* handle, uint32_t* exit_code) {
    if (handle == nullptr) {
        return fail_with(EBADF, false);
    }
    std::lock_guard<std::mutex> guard(handle->mutex);
    *exit_code = handle->exit_code;
    return true;
}

int32_t resume_thread(thread* handle) {
    if (handle == nullptr) {
        return fail_with(EBADF, -1);
    }
    // Nothing is ever suspended, so the previous suspend count is always 0.
    return 0;
}

int32_t suspend_thread(thread* handle) {
    set_last_error(handle == nullptr ? EBADF : ENOTSUP);
    return -1;
}

int32_t get_thread_priority(thread* handle) {
    if (handle == nullptr) {
        return fail_with(EBADF, priority_error);
    }
    std::lock_guard<std::mutex> guard(handle->mutex);
    return handle->priority;
}

bool set_thread_priority(thread* handle, int32_t priority) {
    if (handle == nullptr) {
        return fail_with(EBADF, false);
    }
    std::lock_guard<std::mutex> guard(handle->mutex);
    handle->priority = priority;
    return true;
}

bool set_thread_priority_boost(thread* handle, bool disabled) {
    if (handle == nullptr) {
        return fail_with(EBADF, false);
    }
    std::lock_guard<std::mutex> guard(handle->mutex);
    handle->boost_disabled = disabled;
    return true;
}

bool get_thread_priority_boost(thread* handle, bool* disabled) {
    if (handle == nullptr) {
        return fail_with(EBADF, false);
    }
    std::lock_guard<std::mutex> guard(handle->mutex);
    *disabled = handle->boost_disabled;
    return true;
}

uint64_t set_thread_affinity_mask(thread* handle, uint64_t mask) {
    if (handle == nullptr) {
        return fail_with(EBADF, 0);
    }
    std::lock_guard<std::mutex> guard(handle->mutex);
    // A thread that has ended, or has not yet stored its kernel id, cannot be rebound; both fail
    // with ESRCH.
    if (handle->finished || handle->kernel_id == 0) {
        set_last_error(ESRCH);
        return 0;
    }
    cpu_set_t previous_set;
    CPU_ZERO(&previous_set);
    // The current set is read first, to be returned as the previous mask once the new one is in
    // place.
    if (sched_getaffinity(handle->kernel_id, sizeof previous_set, &previous_set) != 0) {
        set_last_error(errno);
        return 0;
    }
    cpu_set_t new_set;
    CPU_ZERO(&new_set);
    // Bit n selects processor n, for processors 0 to 63: mask 5 selects processors 0 and 2; mask 0
    // gives an empty set, which the kernel refuses with EINVAL.
    for (int cpu = 0; cpu < 64; ++cpu) {
        if ((mask >> cpu) & 1u) {
            CPU_SET(cpu, &new_set);
        }
    }
    if (sched_setaffinity(handle->kernel_id, sizeof new_set, &new_set) != 0) {
        set_last_error(errno);
        return 0;
    }
    uint64_t previous = 0;
    // Processors above 63 in the old set do not appear in the returned mask.
    for (int cpu = 0; cpu < 64; ++cpu) {
        if (CPU_ISSET(cpu, &previous_set)) {
            previous |= uint64_t{1} << cpu;
        }
    }
    return previous;
}

int32_t set_thread_ideal_processor(thread* handle, uint32_t processor) {
    if (handle == nullptr) {
        return fail_with(EBADF, -1);
    }
    std::lock_guard<std::mutex> guard(handle->mutex);
    const uint32_t previous = handle->ideal_processor;
    handle->ideal_processor = processor;
    // Only recorded and returned; the first call returns 0, the initial value.
    return static_cast<int32_t>(previous);
}

bool get_thread_times(thread* handle, uint64_t* creation, uint64_t* exit, uint64_t* kernel,
                      uint64_t* user) {
    if (handle == nullptr) {
        return fail_with(EBADF, false);
    }
    std::lock_guard<std::mutex> guard(handle->mutex);
    *creation = handle->creation_time;
    *exit = handle->exit_time;
    *kernel = handle->kernel_time;
    *user = handle->user_time;
    return true;
}

bool close_thread(thread* handle) {
    if (handle == nullptr) {
        return fail_with(EBADF, false);
    }
    // Frees the record only if the thread has already ended; otherwise run_thread frees it when it
    // finishes.
    release_reference(handle);
    return true;
}

}  // namespace platform
