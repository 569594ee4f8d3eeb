#include "runtime/my_flexi_semaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "runtime/allocation_hints.h"

namespace {

// Whether another thread could take the semaphore right now.
bool freeForOthers() {
    bool taken = false;
    std::thread probe([&] {
        taken = flexi_semaphore.wait(0);
        if (taken) {
            flexi_semaphore.release();
        }
    });
    probe.join();
    return taken;
}

TEST(MyFlexiSemaphore, TheProcessInstanceHasSlotZeroAndCountsInTheHintBlock) {
    EXPECT_EQ(flexi_semaphore.getSlot(), 0);
    EXPECT_EQ(flexi_semaphore.getName(), "myFlexiSemaphore_instance");
    flexi_lock();
    EXPECT_EQ(thread_allocation_hints.flexi_entry_counts[0], 1);
    flexi_unlock();
    EXPECT_EQ(thread_allocation_hints.flexi_entry_counts[0], 0);

    myFlexiSemaphore second;
    myFlexiSemaphore third;
    EXPECT_EQ(second.getSlot(), 1);
    EXPECT_EQ(third.getSlot(), 2);
}

TEST(MyFlexiSemaphore, OnlyTheLastOfThreeUnlocksReleasesIt) {
    flexi_lock();
    flexi_lock();
    flexi_lock();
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
    std::thread second([&] {
        flexi_lock();
        entered = true;
        countInside = flexi_semaphore.entryCount();
        flexi_unlock();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(entered.load());
    flexi_unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(entered.load());
    flexi_unlock();
    second.join();
    EXPECT_TRUE(entered.load());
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
    EXPECT_EQ(flexi_semaphore.entryCount(), 0);
    EXPECT_TRUE(freeForOthers());
}

TEST(MyFlexiSemaphoreLock, AGuardOnAnotherThreadWaitsUntilTheHoldersGuardEnds) {
    std::atomic<bool> entered{false};
    std::thread second;
    {
        myFlexiSemaphoreLock held;
        second = std::thread([&] {
            myFlexiSemaphoreLock waiting;
            entered = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(entered.load());
    }
    second.join();
    EXPECT_TRUE(entered.load());
    EXPECT_TRUE(freeForOthers());
}

}  // namespace
