/*
 * Wraps one named platform semaphore. create makes an inheritable attribute block and opens the
 * semaphore, and wait, release and close forward to the platform calls. Each failure turns into a
 * myException through throwLastError, carrying the call's name. The destructor frees the attribute
 * block and closes the handle when one is still set.
 */
#include "runtime/my_semaphore.h"

#include "platform/heap.h"
#include "platform/named_semaphore.h"
#include "platform/wait.h"
#include "runtime/my_exception.h"

mySemaphore::mySemaphore(const char* name) {
    // A null name becomes an empty string, so create never reads a null pointer.
    create(name == nullptr ? std::string() : name);
}

mySemaphore::mySemaphore(const std::string& name) {
    create(name);
}

mySemaphore::~mySemaphore() {
    platform::heap_free(attributes_);
    if (handle_ != nullptr) {
        platform::close_semaphore(handle_);
    }
}

void mySemaphore::create(const std::string& name) {
    name_.clear();
    handle_ = nullptr;
    // Handles of semaphores are meant to be inheritable.
    attributes_ = platform::new_security_attributes(true);
    handle_ = platform::open_semaphore(name.c_str());
    // A throwing constructor leaves the destructor unrun, so the attribute block is freed here
    // before the throw.
    if (handle_ == nullptr) {
        platform::heap_free(attributes_);
        attributes_ = nullptr;
        throwLastError("CreateSemaphore failed");
    }
    // An unnamed semaphore keeps an empty name_, which is then what the release error text shows.
    if (!name.empty()) {
        name_ = name;
    }
}

bool mySemaphore::wait() {
    if (platform::wait_semaphore(handle_, platform::infinite) == platform::wait_failed) {
        throwLastError("WaitForSingleObject failed");
    }
    return true;
}

bool mySemaphore::wait(uint32_t timeoutMilliseconds) {
    const uint32_t result = platform::wait_semaphore(handle_, timeoutMilliseconds);
    if (result == platform::wait_failed) {
        throwLastError("WaitForSingleObject failed");
    }
    // Only a time-out counts as not taken; every other result that is not a failure means the
    // semaphore was taken.
    return result != platform::wait_timeout;
}

int mySemaphore::release() {
    if (!platform::release_semaphore(handle_)) {
        throwLastError("ReleaseSemaphore failed: " + name_);
    }
    return 1;
}

void mySemaphore::close() {
    if (!platform::close_semaphore(handle_)) {
        throwLastError("CloseHandle failed");
    }
    // The handle is cleared so that the destructor does not close it a second time.
    handle_ = nullptr;
}

int mySemaphore::lastErrorText(std::string& target) {
    return appendSystemErrorText(target);
}
