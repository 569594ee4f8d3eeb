/*
 * Tests the process-wide recursive semaphore flexi_semaphore, used through flexi_lock,
 * flexi_unlock and freeForOthers, along with the slot numbering of myFlexiSemaphore instances and
 * the scope guard myFlexiSemaphoreLock. The process instance's entry count shows up in
 * thread_allocation_hints.flexi_entry_counts[0]. A holding thread enters again without waiting,
 * and the semaphore is free for others only once its count is back to zero. Each test must end
 * with the count at zero, because every test shares the process instance. Cross-thread tests pass
 * a stored thread id to waits_within, which tells a blocked thread apart from one that has not
 * started yet.
 */
#include "runtime/my_flexi_semaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "runtime/allocation_hints.h"
#include "runtime/my_exception.h"
#include "tests/blocked_thread.h"
#include "tests/fresh_process.h"
#include "tests/runtime/flexi_probe.h"

namespace {

TEST(MyFlexiSemaphore, TheProcessInstanceHasSlotZeroAndCountsInTheHintBlock) {
    EXPECT_EQ(flexi_semaphore.getSlot(), 0);
    EXPECT_EQ(flexi_semaphore.getName(), "myFlexiSemaphore_instance");
    flexi_lock();
    EXPECT_EQ(thread_allocation_hints.flexi_entry_counts[0], 1);
    flexi_unlock();
    EXPECT_EQ(thread_allocation_hints.flexi_entry_counts[0], 0);
}

// Slots are never handed out again, so these checks need a process whose only instance is the
// process instance.
void slotsRunOutAtThe257thInstance() {
    // Slot 0 belongs to the process instance, so 255 new instances take slots 1 through 255 and
    // fill all 256.
    std::vector<std::unique_ptr<myFlexiSemaphore>> instances;
    for (int32_t slot = 1; slot < 256; ++slot) {
        instances.push_back(std::make_unique<myFlexiSemaphore>());
        ASSERT_EQ(instances.back()->getSlot(), slot);
    }
    // The 257th of the process; a destroyed instance gives its slot back to nobody.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            myFlexiSemaphore oneTooMany;
            ADD_FAILURE() << "no exception, slot " << oneTooMany.getSlot();
        } catch (const myException& failure) {
            EXPECT_EQ(failure.getErrorCode(), 0);
            EXPECT_EQ(failure.getErrorMessage(),
                      "myFlexiSemaphore: all 256 slots of this process are taken");
        }
        instances.pop_back();
    }
    // The instances that exist still work, and so does the process instance.
    instances.front()->flexi_lock();
    EXPECT_EQ(instances.front()->entryCount(), 1);
    instances.front()->flexi_unlock();
    flexi_lock();
    EXPECT_EQ(flexi_semaphore.entryCount(), 1);
    flexi_unlock();
}

TEST(MyFlexiSemaphore, SlotsAreHandedOutInOrderAndRunOutAtThe257thInstance) {
    expect_in_fresh_process(slotsRunOutAtThe257thInstance);
}

TEST(MyFlexiSemaphore, OnlyTheLastOfThreeUnlocksReleasesIt) {
    flexi_lock();
    flexi_lock();
    flexi_lock();
    // Three nested locks on one thread give a count of 3; freeForOthers stays false at counts 2
    // and 1.
    EXPECT_EQ(flexi_semaphore.entryCount(), 3);
    EXPECT_FALSE(freeForOthers());
    flexi_unlock();
    EXPECT_FALSE(freeForOthers());
    flexi_unlock();
    EXPECT_FALSE(freeForOthers());
    flexi_unlock();
    EXPECT_TRUE(freeForOthers());
}

TEST(MyFlexiSemaphore, ASecondThreadBlocksUntilTheHolderIsOut) {
    flexi_lock();
    flexi_lock();
    std::atomic<bool> entered{false};
    std::atomic<int> countInside{-1};
    std::atomic<pid_t> waiting{0};
    std::thread second([&] {
        // The id is stored before locking, so waits_within can see this thread blocked on the
        // semaphore rather than not yet running.
        waiting = this_thread_id();
        flexi_lock();
        entered = true;
        countInside = flexi_semaphore.entryCount();
        flexi_unlock();
    });
    EXPECT_TRUE(waits_within(waiting, 5000));
    EXPECT_FALSE(entered.load());
    flexi_unlock();
    // One of the two holds is out: the second thread must go on waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(entered.load());
    flexi_unlock();
    second.join();
    EXPECT_TRUE(entered.load());
    // The count is 1, not 3: it is this thread's single entry, taken only after the main thread's
    // two holds dropped to zero.
    EXPECT_EQ(countInside.load(), 1);
}

TEST(MyFlexiSemaphore, AnUnmatchedUnlockNeitherGoesNegativeNorReleases) {
    std::thread stray([] {
        flexi_unlock();
        flexi_unlock();
        EXPECT_EQ(flexi_semaphore.entryCount(), 0);
        // Mutual exclusion still holds: this thread's next lock really takes the semaphore.
        flexi_lock();
        EXPECT_EQ(flexi_semaphore.entryCount(), 1);
        EXPECT_FALSE(freeForOthers());
        flexi_unlock();
    });
    stray.join();
    EXPECT_TRUE(freeForOthers());
}

TEST(MyFlexiSemaphoreLock, AnExceptionLeavesNothingHeldAndANestedGuardNeitherWaitsNorReleases) {
    try {
        myFlexiSemaphoreLock outer;
        EXPECT_EQ(flexi_semaphore.entryCount(), 1);
        {
            myFlexiSemaphoreLock inner;  // the holder enters again without waiting
            EXPECT_EQ(flexi_semaphore.entryCount(), 2);
        }
        EXPECT_EQ(flexi_semaphore.entryCount(), 1);
        EXPECT_FALSE(freeForOthers());
        throw std::runtime_error("leaving the scope");
    } catch (const std::runtime_error&) {
    }
    // The guards' destructors ran during unwinding, leaving no entries.
    EXPECT_EQ(flexi_semaphore.entryCount(), 0);
    EXPECT_TRUE(freeForOthers());
}

TEST(MyFlexiSemaphoreLock, AGuardOnAnotherThreadWaitsUntilTheHoldersGuardEnds) {
    std::atomic<bool> entered{false};
    std::atomic<pid_t> waiter{0};
    std::thread second;
    {
        myFlexiSemaphoreLock held;
        second = std::thread([&] {
            waiter = this_thread_id();
            myFlexiSemaphoreLock waiting;
            entered = true;
        });
        EXPECT_TRUE(waits_within(waiter, 5000));
        EXPECT_FALSE(entered.load());
    }
    second.join();
    EXPECT_TRUE(entered.load());
    EXPECT_TRUE(freeForOthers());
}

}  // namespace
