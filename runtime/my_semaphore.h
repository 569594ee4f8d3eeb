// A named binary semaphore used as a mutex: wait takes it, release gives it back.
//
// Semaphores of the same name in this process share one state: a new object of a name that is
// held elsewhere starts out taken. The semaphore has no owner thread; a release from another
// thread than the waiter is accepted.
//
// Thread safety: wait and release may be called from any thread. Creating and destroying the
// object are not synchronised with its other operations.
#pragma once

#include <cstdint>
#include <string>

namespace platform {
struct semaphore;
struct security_attributes;
}  // namespace platform

class mySemaphore {
  public:
    // Both open the semaphore of this name (see create); they throw myException
    // "CreateSemaphore failed: ..." when it cannot be made.
    explicit mySemaphore(const char* name);
    explicit mySemaphore(const std::string& name);
    virtual ~mySemaphore();

    mySemaphore(const mySemaphore&) = delete;
    mySemaphore& operator=(const mySemaphore&) = delete;

    // Takes the semaphore, waiting without a time-out; returns true.
    // Throws "WaitForSingleObject failed: ..." when the wait fails.
    bool wait();
    // Takes the semaphore within the time-out; false when the time ran out.
    bool wait(uint32_t timeoutMilliseconds);

    // Gives the semaphore back; returns non-zero. Throws "ReleaseSemaphore failed: <name>: ..."
    // when it was not taken.
    int release();

    // Closes the handle; throws "CloseHandle failed: ..." on failure.
    void close();

    const std::string& getName() const { return name_; }

    // Appends ": " and the system text of the last error; returns the last error.
    static int lastErrorText(std::string& target);

  private:
    // Sets name and handle empty, makes the attribute block, opens the semaphore with initial
    // and maximum count 1; stores the name when it is not empty.
    void create(const std::string& name);

    std::string name_;
    platform::semaphore* handle_ = nullptr;
    platform::security_attributes* attributes_ = nullptr;
};

// Holds a semaphore for a scope: waits in the constructor, releases in the destructor, also when
// the scope is left by an exception.
class mySemaphoreLock {
  public:
    explicit mySemaphoreLock(mySemaphore& semaphore) : semaphore_(semaphore) { semaphore_.wait(); }
    ~mySemaphoreLock() { semaphore_.release(); }

    mySemaphoreLock(const mySemaphoreLock&) = delete;
    mySemaphoreLock& operator=(const mySemaphoreLock&) = delete;

  private:
    mySemaphore& semaphore_;
};
