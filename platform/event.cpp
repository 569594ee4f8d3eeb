/*
 * Implements manual-reset events as a mutex, a condition variable, a signalled flag and a pulse
 * counter, shared per name through the process-private registry. set_event and pulse_event change
 * the state under the mutex and then wake every waiter. wait_event sleeps until the flag is set or
 * the counter differs from the value it read on entry. The registry's reference count decides when
 * close_event deletes the object.
 */
#include "platform/event.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/errors.h"
#include "platform/named_registry.h"
#include "platform/wait.h"

namespace platform {

struct event {
    std::string name;
    int references = 0;
    std::mutex mutex;
    std::condition_variable changed;
    bool signalled = false;
    uint64_t pulses = 0;  // a waiter that sees this change was released by a pulse
};

event* open_event(const char* name) {
    try {
        return detail::registry_of<event>().open(name);
    } catch (...) {
        set_last_error(ENOMEM);
        return nullptr;
    }
}

uint32_t wait_event(event* handle, uint32_t timeout_ms, bool alertable) {
    if (handle == nullptr) {
        return fail_with(EBADF, wait_failed);
    }
    if (alertable && run_queued_apcs()) {
        return wait_io_completion;
    }
    std::unique_lock<std::mutex> lock(handle->mutex);
    // Read under the same lock that pulse_event takes, which splits waiters cleanly. One already
    // waiting when the pulse comes sees 4 become 5 and wakes, even though signalled is false
    // again. One that arrives afterwards reads 5 and keeps waiting.
    const uint64_t pulses_at_start = handle->pulses;
    auto released = [handle, pulses_at_start] {
        return handle->signalled || handle->pulses != pulses_at_start;
    };
    if (timeout_ms == infinite) {
        handle->changed.wait(lock, released);
    } else if (!handle->changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), released)) {
        return wait_timeout;
    }
    return wait_object_0;
}

bool set_event(event* handle) {
    if (handle == nullptr) {
        return fail_with(EBADF, false);
    }
    {
        std::lock_guard<std::mutex> guard(handle->mutex);
        handle->signalled = true;
    }
    // Notifying after the lock is released lets woken waiters take the mutex at once; the flag is
    // already set for them to see.
    handle->changed.notify_all();
    return true;
}

bool reset_event(event* handle) {
    if (handle == nullptr) {
        return fail_with(EBADF, false);
    }
    std::lock_guard<std::mutex> guard(handle->mutex);
    handle->signalled = false;
    return true;
}

bool pulse_event(event* handle) {
    if (handle == nullptr) {
        return fail_with(EBADF, false);
    }
    {
        std::lock_guard<std::mutex> guard(handle->mutex);
        ++handle->pulses;
        handle->signalled = false;
    }
    handle->changed.notify_all();
    return true;
}

bool close_event(event* handle) {
    if (handle == nullptr) {
        return fail_with(EBADF, false);
    }
    detail::registry_of<event>().close(handle);
    return true;
}

}  // namespace platform
