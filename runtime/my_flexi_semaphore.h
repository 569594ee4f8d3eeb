// A named semaphore that one thread may enter again while it holds it.
//
// Each instance owns a slot, and every thread counts its entries into the instance in its own
// counter at that slot (allocation_hints::flexi_entry_counts). The first entry of a thread waits
// for the semaphore, the last exit releases it; entries in between only count.
//
// The process has one instance, flexi_semaphore, which guards the net and everything that reads
// or changes it. Its users hold it for a scope through myFlexiSemaphoreLock (below), which pairs
// flexi_lock and flexi_unlock in one thread also when an exception leaves the scope.
//
// Thread safety: flexi_lock and flexi_unlock may be called from any thread; the counting needs no
// lock because each thread counts in its own block. A second thread blocks in flexi_lock until
// the holder's counter is back to 0. Slots are handed out under "myFlexiSemaphore_outer_lock".
// Invariant: a thread's counter is above 0 exactly while that thread holds the semaphore.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/my_semaphore.h"

class myFlexiSemaphore : public mySemaphore {
  public:
    // Opens "myFlexiSemaphore_instance" and takes the next free slot (0 for the first instance).
    // Throws myException when all 256 slots have been taken in this process.
    myFlexiSemaphore();
    // Marks the slot -1; slots are never handed out again.
    ~myFlexiSemaphore() override;

    // Enters: the thread's first entry waits for the semaphore, later ones only count.
    void flexi_lock();
    // Leaves: the exit that brings the thread's counter to 0 releases the semaphore. An exit
    // without a matching entry in this thread changes nothing.
    void flexi_unlock();

    int32_t getSlot() const { return slot_; }

    // The calling thread's entry count into this instance.
    int32_t entryCount() const;

  private:
    int32_t slot_ = -1;

    // Class-wide: the lock over the free-slot list and the list itself (slots 255 down to 0,
    // taken from the back). Made by the first constructor, deleted at process exit.
    static mySemaphore* outerLock_;
    static std::vector<int32_t>* freeSlots_;
    static bool slotsFilled_;
    static void flexi_static_cleanup();
};

// The net's lock. Built before main, after "memory_manager_semaphore".
extern myFlexiSemaphore flexi_semaphore;

// Enter and leave flexi_semaphore.
void flexi_lock();
void flexi_unlock();

// Holds a flexi semaphore (by default the net's lock, flexi_semaphore) for a scope: enters in the
// constructor, leaves in the destructor, also when the scope is left by an exception. A thread
// that already holds the semaphore only counts one entry more and does not wait; the scope's exit
// then only counts back, and the semaphore is released by the exit that brings the thread's
// count to 0. Should the first entry's wait fail (myException), nothing is held and nothing is
// left to undo. Every holder of the net's lock takes it through this guard.
// REQUIRES: the guard is destroyed on the thread that made it.
class myFlexiSemaphoreLock {
  public:
    myFlexiSemaphoreLock() : myFlexiSemaphoreLock(flexi_semaphore) {}
    explicit myFlexiSemaphoreLock(myFlexiSemaphore& semaphore) : semaphore_(semaphore) {
        semaphore_.flexi_lock();
    }
    ~myFlexiSemaphoreLock() { semaphore_.flexi_unlock(); }

    myFlexiSemaphoreLock(const myFlexiSemaphoreLock&) = delete;
    myFlexiSemaphoreLock& operator=(const myFlexiSemaphoreLock&) = delete;

  private:
    myFlexiSemaphore& semaphore_;
};
