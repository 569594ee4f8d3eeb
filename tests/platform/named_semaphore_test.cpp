/*
 * Tests for named semaphores: opening one name twice gives the very same handle, an empty name
 * gives a new private semaphore each time, a semaphore starts with count 1 and cannot be released
 * past it, and null handles fail with EBADF in last_error.
 */
#include "platform/named_semaphore.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/errors.h"
#include "platform/wait.h"

namespace {

TEST(NamedSemaphore, OneNameIsOneSemaphoreAndAnEmptyNameIsPrivate) {
    platform::semaphore* first = platform::open_semaphore("shared_name_test");
    platform::semaphore* second = platform::open_semaphore("shared_name_test");
    platform::semaphore* private_one = platform::open_semaphore("");
    platform::semaphore* private_two = platform::open_semaphore("");
    ASSERT_NE(first, nullptr);
    // Equal pointers, not just shared state: the second open returns the first handle.
    EXPECT_EQ(first, second);
    EXPECT_NE(private_one, private_two);

    EXPECT_EQ(platform::wait_semaphore(first, 0), platform::wait_object_0);
    // The first wait took the only count, and second is the same object, so this one times out.
    EXPECT_EQ(platform::wait_semaphore(second, 0), platform::wait_timeout);
    EXPECT_EQ(platform::wait_semaphore(private_one, 0), platform::wait_object_0);
    EXPECT_EQ(platform::wait_semaphore(private_two, 0), platform::wait_object_0);
    // Gives the shared semaphore its count back; the private ones are left taken.
    EXPECT_TRUE(platform::release_semaphore(second));

    // first and second are one pointer, so it is closed once per open, and each of these closes is
    // expected to succeed.
    for (auto* handle : {first, second, private_one, private_two}) {
        EXPECT_TRUE(platform::close_semaphore(handle));
    }
    // With every handle closed the name is free again: a new semaphore starts with count 1.
    platform::semaphore* again = platform::open_semaphore("shared_name_test");
    EXPECT_EQ(platform::wait_semaphore(again, 0), platform::wait_object_0);
    platform::close_semaphore(again);
}

TEST(NamedSemaphore, ReleaseBeyondCountOneFailsWithOverflow) {
    platform::semaphore* handle = platform::open_semaphore("overflow_test");
    // Cleared first so that an EOVERFLOW left over from earlier code cannot make the check pass.
    platform::set_last_error(0);
    // A new semaphore already holds count 1, so a release with no wait before it goes past the
    // maximum.
    EXPECT_FALSE(platform::release_semaphore(handle));
    EXPECT_EQ(platform::last_error(), EOVERFLOW);
    platform::close_semaphore(handle);
}

TEST(NamedSemaphore, NullHandlesFailWithBadHandle) {
    platform::set_last_error(0);
    // Even with an infinite time-out a null handle must fail at once rather than block.
    EXPECT_EQ(platform::wait_semaphore(nullptr, platform::infinite), platform::wait_failed);
    EXPECT_EQ(platform::last_error(), EBADF);
    EXPECT_FALSE(platform::release_semaphore(nullptr));
    EXPECT_FALSE(platform::close_semaphore(nullptr));
}

}  // namespace
