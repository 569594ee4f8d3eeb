/*
 * Builds a lock that one thread may enter again while holding it, on top of mySemaphore, by
 * counting the calling thread's entries in thread_allocation_hints.flexi_entry_counts at the
 * instance's slot. The first constructor makes the class-wide outer lock and free-slot list, and
 * each constructor takes one slot from the list under that lock. flexi_lock waits only when the
 * thread's count is 0, and flexi_unlock releases when the count falls back to 0. The process-wide
 * flexi_semaphore and the two free functions at the end send callers to that one instance.
 */
#include "runtime/my_flexi_semaphore.h"

#include <cstdlib>

#include "runtime/allocation_hints.h"
#include "runtime/my_exception.h"
#include "runtime/static_order.h"

mySemaphore* myFlexiSemaphore::outerLock_ = nullptr;
std::vector<int32_t>* myFlexiSemaphore::freeSlots_ = nullptr;
bool myFlexiSemaphore::slotsFilled_ = false;

myFlexiSemaphore::myFlexiSemaphore() : mySemaphore("myFlexiSemaphore_instance") {
    if (outerLock_ == nullptr) {
        outerLock_ = new mySemaphore("myFlexiSemaphore_outer_lock");
        freeSlots_ = new std::vector<int32_t>();
        // Runs after the destructor of every instance built before this point returns.
        std::atexit(flexi_static_cleanup);
    }
    // Slots are pushed from highest to lowest, so back() hands out the lowest first: the first
    // instance gets 0, the next 1.
    if (!slotsFilled_) {
        slotsFilled_ = true;
        for (int32_t slot = flexi_slot_count - 1; slot >= 0; --slot) {
            freeSlots_->push_back(slot);
        }
    }
    outerLock_->wait();
    // The outer lock is released before throwing; otherwise every later constructor would block on
    // it for good.
    if (freeSlots_->empty()) {
        outerLock_->release();
        throw myException(0, "myFlexiSemaphore: all 256 slots of this process are taken");
    }
    slot_ = freeSlots_->back();
    freeSlots_->pop_back();
    outerLock_->release();
}

myFlexiSemaphore::~myFlexiSemaphore() {
    // outerLock_ is null once flexi_static_cleanup has run, so the slot is then cleared without
    // the lock.
    if (outerLock_ != nullptr) {
        outerLock_->wait();
        slot_ = -1;
        outerLock_->release();
    } else {
        slot_ = -1;
    }
}

void myFlexiSemaphore::flexi_lock() {
    // A reference, so the updates below land directly in this thread's counter for this slot.
    int32_t& entries = thread_allocation_hints.flexi_entry_counts[slot_];
    if (entries == 0) {
        // Counted only once the wait succeeded, so a failed wait leaves the thread outside.
        wait();
        entries = 1;
    } else {
        ++entries;
    }
}

void myFlexiSemaphore::flexi_unlock() {
    int32_t& entries = thread_allocation_hints.flexi_entry_counts[slot_];
    // An exit without a matching entry returns here, so the count never goes below 0 and no unheld
    // semaphore is released.
    if (entries <= 0) {
        return;
    }
    // Count 2 becomes 1 with no release; count 1 becomes 0 and releases.
    if (--entries == 0) {
        release();
    }
}

int32_t myFlexiSemaphore::entryCount() const {
    // A destroyed instance has slot -1, which would index outside the counters, so it reports 0.
    return slot_ < 0 ? 0 : thread_allocation_hints.flexi_entry_counts[slot_];
}

void myFlexiSemaphore::flexi_static_cleanup() {
    delete freeSlots_;
    freeSlots_ = nullptr;
    delete outerLock_;
    outerLock_ = nullptr;
}

myFlexiSemaphore flexi_semaphore QUINDEL_INIT_ORDER(QUINDEL_INIT_FLEXI_SEMAPHORE);

void flexi_lock() {
    flexi_semaphore.flexi_lock();
}

void flexi_unlock() {
    flexi_semaphore.flexi_unlock();
}
