// The record through which the system starts its worker threads: the accept thread, one client
// thread per scene, and the controller's keyboard and beep threads.
//
// A record is filled by its constructor and started once by create; the thread runs detached
// and keeps no stack after its routine returns. The control operations exist for completeness;
// each throws myException with the failed call's name and the system text.
//
// Thread safety: the record is written by its constructor and create in the starting thread
// only; the started thread receives only the parameter.
#pragma once

#include <cstdint>
#include <string>

#include "platform/thread.h"

namespace platform {
struct security_attributes;
}

using myThreadRoutine = platform::thread_routine;

class myThread {
  public:
    // Stores the routine and its parameter; stack size 0, creation flags 0, exit code -1.
    // The thread does not start yet.
    myThread(myThreadRoutine routine, void* parameter);
    // Frees the attribute block and drops the handle; the thread itself runs on.
    ~myThread();

    myThread(const myThread&) = delete;
    myThread& operator=(const myThread&) = delete;

    // Starts the thread. Throws "CreateThread() failed: ..." when it cannot start, leaving the
    // handle null.
    void create();

    // Frees the attribute block when it is set.
    void freeAttributes();

    uint32_t waitForThread();
    // The routine's result, or platform::still_active while the thread runs.
    uint32_t getExitCode();
    int32_t resume();
    int32_t suspend();
    int32_t getPriority();
    int setPriority(int32_t priority);
    int setPriorityBoost(bool disable);
    bool getPriorityBoost();
    uint64_t setAffinityMask(uint64_t mask);
    int32_t setIdealProcessor(uint32_t processor);
    int getThreadTimes(uint64_t* creation, uint64_t* exit, uint64_t* kernel, uint64_t* user);

    platform::thread* getHandle() const { return handle_; }
    uint32_t getThreadId() const { return threadId_; }
    uint32_t getStoredExitCode() const { return exitCode_; }

    static int lastErrorText(std::string& target);

  private:
    platform::thread* handle_ = nullptr;
    uint32_t threadId_ = 0;
    uint32_t stackSize_ = 0;
    uint32_t creationFlags_ = 0;  // 0: the thread runs at once, the only form used
    myThreadRoutine routine_;
    void* parameter_;
    platform::security_attributes* attributes_ = nullptr;
    uint32_t exitCode_ = static_cast<uint32_t>(-1);
};
