/*
 * Tests mySemaphore, a named semaphore that holds at most one count. Objects with the same name
 * share one state, and the semaphore can be released from any thread. Its failures throw
 * myException carrying the failing call's text and the system text. Each test leaves its semaphore
 * released, because the named state is shared.
 */
#include "runtime/my_semaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "runtime/my_exception.h"

namespace {

TEST(MySemaphore, TwoObjectsOfOneNameShareOneState) {
    mySemaphore first("shared_state_test");
    mySemaphore second("shared_state_test");
    EXPECT_EQ(first.getName(), "shared_state_test");
    EXPECT_TRUE(first.wait());
    // A zero timeout returns false at once when the semaphore is taken.
    EXPECT_FALSE(second.wait(0));  // taken through the other object
    EXPECT_NE(first.release(), 0);
    EXPECT_TRUE(second.wait(0));
    second.release();
}

TEST(MySemaphore, ReleaseByAnotherThreadLetsTheWaiterThrough) {
    mySemaphore semaphore("cross_thread_test");
    semaphore.wait();
    std::atomic<bool> timedOut{false};
    std::atomic<bool> passed{false};
    std::thread waiter([&] {
        // While this thread holds it, a timed wait must run out.
        timedOut = !semaphore.wait(50);
        passed = semaphore.wait(10000);
    });
    // Released by a third thread, neither the holder nor the waiter.
    for (int tries = 0; tries < 5000 && !timedOut.load(); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::thread releaser([&] { semaphore.release(); });
    releaser.join();
    waiter.join();
    EXPECT_TRUE(timedOut.load());
    EXPECT_TRUE(passed.load());
    semaphore.release();
}

TEST(MySemaphore, OverReleaseThrowsWithTheNameAndTheSystemText) {
    const std::string overflow = std::strerror(EOVERFLOW);
    struct Case {
        const char* name;
        std::string expected;
    };
    const Case cases[] = {
        {"over_release_test", "ReleaseSemaphore failed: over_release_test: " + overflow},
        {"", "ReleaseSemaphore failed: : " + overflow},
    };
    for (const Case& c : cases) {
        mySemaphore semaphore(c.name);
        EXPECT_EQ(semaphore.getName(), c.name);
        try {
            semaphore.release();
            ADD_FAILURE() << "no exception for " << c.name;
        } catch (const myException& caught) {
            EXPECT_EQ(caught.getErrorCode(), EOVERFLOW);
            EXPECT_EQ(caught.getErrorMessage(), c.expected);
        }
        // The failed release left the semaphore as it was: free.
        EXPECT_TRUE(semaphore.wait(0));
        semaphore.release();
    }
}

TEST(MySemaphore, UseAfterCloseFailsWithTheCallsText) {
    mySemaphore semaphore("closed_test");
    semaphore.close();
    try {
        // After close, wait fails with EBADF under the wait call's text, and a second close throws
        // too.
        semaphore.wait();
        FAIL() << "nothing thrown";
    } catch (const myException& caught) {
        EXPECT_EQ(caught.getErrorMessage(),
                  std::string("WaitForSingleObject failed: ") + std::strerror(EBADF));
    }
    EXPECT_THROW(semaphore.close(), myException);
}

}  // namespace
