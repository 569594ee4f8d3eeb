/*
 * Tests for platform events: a pulse releases a thread that is already waiting and leaves the
 * event unsignalled, two handles opened under one name see one shared state, and an alertable wait
 * first runs calls queued to the thread and then returns wait_io_completion.
 */
#include "platform/event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/wait.h"

namespace {

TEST(Event, PulseReleasesTheWaitingThreadAndLeavesTheEventClear) {
    platform::event* handle = platform::open_event("");
    // 12345 marks that the waiter has not returned yet; the loop below polls for any other value.
    std::atomic<uint32_t> result{12345};
    std::thread waiter([&] { result = platform::wait_event(handle, platform::infinite, false); });
    // Pulse until the waiter has been released: a pulse before it waits releases nothing.
    while (result.load() == 12345) {
        platform::pulse_event(handle);
        platform::sleep_ms(1);
    }
    waiter.join();
    EXPECT_EQ(result.load(), platform::wait_object_0);
    // A zero time-out wait that times out shows the pulse did not leave the event set.
    EXPECT_EQ(platform::wait_event(handle, 0, false), platform::wait_timeout);
    platform::close_event(handle);
}

TEST(Event, NamedEventsShareTheirState) {
    platform::event* first = platform::open_event("event_name_test");
    platform::event* second = platform::open_event("event_name_test");
    // Set through one handle and reset through the other, so each check crosses from one handle to
    // the other.
    EXPECT_TRUE(platform::set_event(first));
    EXPECT_EQ(platform::wait_event(second, 0, false), platform::wait_object_0);
    EXPECT_TRUE(platform::reset_event(second));
    EXPECT_EQ(platform::wait_event(first, 0, false), platform::wait_timeout);
    platform::close_event(first);
    platform::close_event(second);
}

std::atomic<uintptr_t> apc_argument{0};
void record_apc(uintptr_t argument) {
    apc_argument = argument;
}

TEST(Event, AlertableWaitRunsQueuedCallsFirst) {
    platform::event* handle = platform::open_event("");
    // The call is queued before the wait, so the alertable wait runs it at once instead of
    // blocking forever on an event nobody sets.
    ASSERT_TRUE(platform::queue_apc_to_current_thread(record_apc, 42));
    EXPECT_EQ(platform::wait_event(handle, platform::infinite, true), platform::wait_io_completion);
    EXPECT_EQ(apc_argument.load(), 42u);
    // The queue is empty now: the next alertable wait times out as usual.
    EXPECT_EQ(platform::wait_event(handle, 0, true), platform::wait_timeout);
    platform::close_event(handle);
}

}  // namespace
