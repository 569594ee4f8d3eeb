/*
 * Wraps a platform event: the constructor opens it and, with a callback, starts a thread that
 * blocks on the event until it is signalled, prints a line naming the wait's result and, with
 * schedule flag 1, queues the callback to itself and sleeps alertably so that it runs. Each
 * failing platform call becomes a myException carrying the last error and its system text. The
 * constructor frees what it has already made before throwing. waitForEvent polls with a zero
 * time-out, so it never blocks.
 */
#include "runtime/my_event.h"

#include <iostream>

#include "platform/event.h"
#include "platform/heap.h"
#include "platform/thread.h"
#include "runtime/my_exception.h"

namespace {

// One line as one put, so that another thread's output never breaks it.
void consoleLine(const std::string& text) {
    std::cout << text + "\n" << std::flush;
}

}  // namespace

myEvent::myEvent(const char* name, myEventCallback callback, int32_t scheduleFlag) {
    // Event handles are meant to be inheritable; the event's own thread uses the same block.
    attributes_ = platform::new_security_attributes(true);
    handle_ = platform::open_event(name == nullptr ? "" : name);
    // The attributes block is freed before throwing because no destructor runs for an object whose
    // constructor throws.
    if (handle_ == nullptr) {
        platform::heap_free(attributes_);
        throwLastError("CreateEvent() in myEvent::myEvent() failed");
    }
    callback_ = callback;
    if (callback_ != nullptr) {
        scheduleFlag_ = scheduleFlag;
        threadHandle_ = platform::start_thread(&myEvent::ThreadProc, this, 0, &threadId_);
        if (threadHandle_ == nullptr) {
            std::string message = "CreateThread() in myEvent::myEvent() failed";
            // The error text is captured before the clean-up calls, so the exception reports the
            // failed thread start rather than anything those calls might set.
            const int code = appendSystemErrorText(message);
            platform::close_event(handle_);
            platform::heap_free(attributes_);
            throw myException(code, message);
        }
    }
}

myEvent::~myEvent() {
    platform::heap_free(attributes_);
    if (threadHandle_ != nullptr) {
        platform::close_thread(threadHandle_);
    }
    platform::close_event(handle_);
}

bool myEvent::waitForEvent() {
    // A time-out of 0 makes this a poll, so only wait_timeout gives false; a signalled, abandoned
    // or wait_io_completion result all give true.
    const uint32_t result = platform::wait_event(handle_, 0, true);
    if (result == platform::wait_failed) {
        throwLastError("WaitForSingleObjectEx() in myEvent::waitForEvent() failed");
    }
    return result != platform::wait_timeout;
}

void myEvent::setEvent() {
    if (!platform::set_event(handle_)) {
        throwLastError("SetEvent() in myEvent::setEvent() failed");
    }
}

int myEvent::resetEvent() {
    if (!platform::reset_event(handle_)) {
        throwLastError("ResetEvent() in myEvent::resetEvent() failed");
    }
    return 1;
}

int myEvent::pulseEvent() {
    if (!platform::pulse_event(handle_)) {
        throwLastError("PulseEvent() in myEvent::pulseEvent() failed");
    }
    return 1;
}

int myEvent::lastErrorText(std::string& target) {
    return appendSystemErrorText(target);
}

uint32_t myEvent::ThreadProc(void* parameter) {
    auto* self = static_cast<myEvent*>(parameter);
    const uint32_t result = platform::wait_event(self->handle_, platform::infinite, true);
    if (result == platform::wait_failed) {
        throwLastError("WaitForSingleObjectEx() in myEvent::ThreadProc() failed");
    }
    switch (result) {
        case platform::wait_object_0:
            consoleLine("the state of the specified event object is signaled.");
            break;
        case platform::wait_abandoned:
            consoleLine(
                "The specified object is a mutex object that was not released by the thread");
            consoleLine("that owned the mutex object before the owning thread terminated.");
            consoleLine("Ownership of the mutex object is granted to the calling thread, ");
            consoleLine("and the mutex is set to nonsignaled.");
            break;
        case platform::wait_io_completion:
            consoleLine("One or more I/O completion routines are queued for execution.");
            break;
        case platform::wait_timeout:
            consoleLine("The time-out interval elapsed, and the object's state is nonsignaled.");
            break;
        default:
            break;
    }
    // Only flag 1 schedules the callback; any other value ends the thread right after the report.
    if (self->scheduleFlag_ == 1) {
        consoleLine("schedule the callback...");
        // The callback receives this myEvent's address as its argument, so it can reach the event
        // that fired.
        if (!platform::queue_apc_to_current_thread(self->callback_,
                                                   reinterpret_cast<uintptr_t>(self))) {
            throwLastError("QueueUserAPC() in myEvent::ThreadProc() failed");
        }
        // The call was queued just before, so the infinite alertable sleep runs it and returns at
        // once; the thread then returns 0.
        platform::sleep_alertable(platform::infinite);
    }
    return 0;
}
