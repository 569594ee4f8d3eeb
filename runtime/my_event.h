// A manual-reset event: once set it stays signalled until reset. Every client record owns one,
// which its client thread sets when it ends.
//
// An event made with a callback also starts its own thread, which waits for the event, reports
// the wait's result on standard output and, with the schedule flag 1, runs the callback on
// itself as an asynchronous call with the event as its argument.
//
// Thread safety: the operations may be called from any thread; the class keeps no lock.
#pragma once

#include <cstdint>
#include <string>

#include "platform/wait.h"

namespace platform {
struct event;
struct thread;
struct security_attributes;
}  // namespace platform

using myEventCallback = platform::apc_routine;

class myEvent {
  public:
    // Makes the event (not signalled). With a callback, stores the schedule flag and starts the
    // event's own thread. Throws "CreateEvent() in myEvent::myEvent() failed: ..." or
    // "CreateThread() in myEvent::myEvent() failed: ...".
    myEvent(const char* name, myEventCallback callback, int32_t scheduleFlag);
    // REQUIRES: an event's own thread has ended (the event was set and its callback ran).
    virtual ~myEvent();

    myEvent(const myEvent&) = delete;
    myEvent& operator=(const myEvent&) = delete;

    // Tests the event without waiting: true unless it is not signalled.
    bool waitForEvent();
    void setEvent();
    int resetEvent();
    int pulseEvent();

    uint32_t getThreadId() const { return threadId_; }

    static int lastErrorText(std::string& target);

    // The event's own thread: waits, reports, and runs the callback when it is scheduled.
    static uint32_t ThreadProc(void* parameter);

  private:
    platform::event* handle_ = nullptr;
    myEventCallback callback_ = nullptr;
    platform::security_attributes* attributes_ = nullptr;
    uint32_t threadId_ = 0;
    platform::thread* threadHandle_ = nullptr;
    int32_t scheduleFlag_ = 0;
};
