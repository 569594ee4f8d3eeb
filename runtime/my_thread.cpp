/*
 * Wraps one platform thread. The constructor stores the routine, its parameter and a
 * non-inheritable attribute block, and create starts the thread. Each control method forwards to a
 * platform call on handle_ and turns that call's failure value into a myException: -1 for resume,
 * suspend and setIdealProcessor, 0 for the affinity mask, priority_error for getPriority, and
 * false for the calls that return success. Every one of them needs create to have succeeded first.
 * The destructor frees the attribute block and closes the handle without waiting for the thread.
 */
#include "runtime/my_thread.h"

#include "platform/heap.h"
#include "platform/wait.h"
#include "runtime/my_exception.h"

myThread::myThread(myThreadRoutine routine, void* parameter)
    : routine_(routine), parameter_(parameter) {
    // Thread handles are not meant to be inherited.
    attributes_ = platform::new_security_attributes(false);
}

myThread::~myThread() {
    freeAttributes();
    if (handle_ != nullptr) {
        platform::close_thread(handle_);
    }
}

void myThread::create() {
    // Stack size 0 is passed through to the platform; the platform fills threadId_ when the thread
    // starts.
    handle_ = platform::start_thread(routine_, parameter_, stackSize_, &threadId_);
    if (handle_ == nullptr) {
        throwLastError("CreateThread() failed");
    }
}

void myThread::freeAttributes() {
    // The null check lets freeAttributes be called again, as the destructor does after an explicit
    // call.
    if (attributes_ != nullptr) {
        platform::heap_free(attributes_);
        attributes_ = nullptr;
    }
}

uint32_t myThread::waitForThread() {
    // Returns the platform's wait result, not the thread's exit code; only wait_failed throws.
    const uint32_t result = platform::wait_thread(handle_, platform::infinite);
    if (result == platform::wait_failed) {
        throwLastError("WaitForSingleObject() failed");
    }
    return result;
}

uint32_t myThread::getExitCode() {
    // The value is also kept in exitCode_, which getStoredExitCode reports later without a system
    // call.
    if (!platform::get_exit_code(handle_, &exitCode_)) {
        throwLastError("GetExitCodeThread() failed");
    }
    return exitCode_;
}

int32_t myThread::resume() {
    // The platform returns the previous suspend count, so 0 means the thread was running; -1
    // signals failure.
    const int32_t previous = platform::resume_thread(handle_);
    if (previous == -1) {
        throwLastError("ResumeThread() failed");
    }
    return previous;
}

int32_t myThread::suspend() {
    const int32_t previous = platform::suspend_thread(handle_);
    if (previous == -1) {
        throwLastError("SuspendThread() failed");
    }
    return previous;
}

int32_t myThread::getPriority() {
    const int32_t priority = platform::get_thread_priority(handle_);
    if (priority == platform::priority_error) {
        throwLastError("GetThreadPriority() failed");
    }
    return priority;
}

int myThread::setPriority(int32_t priority) {
    if (!platform::set_thread_priority(handle_, priority)) {
        throwLastError("SetThreadPriority() failed");
    }
    return 1;
}

int myThread::setPriorityBoost(bool disable) {
    if (!platform::set_thread_priority_boost(handle_, disable)) {
        throwLastError("SetThreadPriorityBoost() failed");
    }
    return 1;
}

bool myThread::getPriorityBoost() {
    bool disabled = false;
    if (!platform::get_thread_priority_boost(handle_, &disabled)) {
        throwLastError("GetThreadPriorityBoost() failed");
    }
    return disabled;
}

uint64_t myThread::setAffinityMask(uint64_t mask) {
    const uint64_t previous = platform::set_thread_affinity_mask(handle_, mask);
    // The previous mask is returned, and 0 is the failure value, since a thread never has an empty
    // mask.
    if (previous == 0) {
        throwLastError("SetThreadAffinityMask() failed");
    }
    return previous;
}

int32_t myThread::setIdealProcessor(uint32_t processor) {
    const int32_t previous = platform::set_thread_ideal_processor(handle_, processor);
    if (previous == -1) {
        throwLastError("SetThreadIdealProcessor failed");
    }
    return previous;
}

int myThread::getThreadTimes(uint64_t* creation, uint64_t* exit, uint64_t* kernel, uint64_t* user) {
    if (!platform::get_thread_times(handle_, creation, exit, kernel, user)) {
        throwLastError("GetThreadTimes() failed");
    }
    return 1;
}

int myThread::lastErrorText(std::string& target) {
    return appendSystemErrorText(target);
}
