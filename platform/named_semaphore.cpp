/*
 * Implements binary semaphores as a count of 0 or 1 guarded by a mutex and a condition variable,
 * shared by name through the process-private registry. A wait sleeps until the count is 1 and
 * takes it. A release puts it back and wakes one waiter. The registry counts handles and deletes
 * the object when the last one closes.
 */
#include "platform/named_semaphore.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "platform/errors.h"
#include "platform/named_registry.h"
#include "platform/wait.h"

namespace platform {

struct semaphore {
    std::string name;
    int references = 0;
    std::mutex mutex;
    std::condition_variable available;
    int count = 1;  // maximum 1
};

semaphore* open_semaphore(const char* name) {
    try {
        return detail::registry_of<semaphore>().open(name);
    } catch (...) {
        set_last_error(ENOMEM);
        return nullptr;
    }
}

uint32_t wait_semaphore(semaphore* handle, uint32_t timeout_ms) {
    if (handle == nullptr) {
        return fail_with(EBADF, wait_failed);
    }
    std::unique_lock<std::mutex> lock(handle->mutex);
    auto taken = [handle] { return handle->count > 0; };
    if (timeout_ms == infinite) {
        handle->available.wait(lock, taken);
    } else if (!handle->available.wait_for(lock, std::chrono::milliseconds(timeout_ms), taken)) {
        return wait_timeout;
    }
    // Still under the lock the predicate held under, so no other waiter can take the same count.
    --handle->count;
    return wait_object_0;
}

bool release_semaphore(semaphore* handle) {
    if (handle == nullptr) {
        return fail_with(EBADF, false);
    }
    {
        std::lock_guard<std::mutex> guard(handle->mutex);
        // A second release with no wait between would push the count to 2; it is refused instead,
        // and the count stays 1.
        if (handle->count >= 1) {
            set_last_error(EOVERFLOW);
            return false;
        }
        ++handle->count;
    }
    handle->available.notify_one();
    return true;
}

bool close_semaphore(semaphore* handle) {
    if (handle == nullptr) {
        return fail_with(EBADF, false);
    }
    detail::registry_of<semaphore>().close(handle);
    return true;
}

}  // namespace platform
