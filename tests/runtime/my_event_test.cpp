/*
 * Tests myEvent in two uses: as a manual-reset event that is only waited on, and as an event with
 * a callback, whose own thread prints a line when the event is signalled and then calls the
 * callback with the event's address.
 */
#include "runtime/my_event.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/wait.h"

namespace {

TEST(MyEvent, WaitsIsSetResetAndPulsed) {
    myEvent event("", nullptr, 0);
    EXPECT_FALSE(event.waitForEvent());
    event.setEvent();
    EXPECT_TRUE(event.waitForEvent());
    EXPECT_TRUE(event.waitForEvent());  // manual reset: stays set
    EXPECT_NE(event.resetEvent(), 0);
    EXPECT_FALSE(event.waitForEvent());
    event.setEvent();
    EXPECT_NE(event.pulseEvent(), 0);  // a pulse leaves it clear
    EXPECT_FALSE(event.waitForEvent());
}

std::atomic<uintptr_t> callbackArgument{0};
void recordCallback(uintptr_t argument) {
    callbackArgument = argument;
}

TEST(MyEvent, ItsOwnThreadReportsTheSignalAndRunsTheScheduledCallback) {
    testing::internal::CaptureStdout();
    {
        myEvent event("", recordCallback, 1);
        EXPECT_NE(event.getThreadId(), 0u);
        event.setEvent();
        // Polls up to 5000 times with 1 ms sleeps, about five seconds, until the callback stores a
        // nonzero argument; the event's address is never zero, so the loop ends once the callback
        // has run.
        for (int tries = 0; tries < 5000 && callbackArgument.load() == 0; ++tries) {
            platform::sleep_ms(1);
        }
        EXPECT_EQ(callbackArgument.load(), reinterpret_cast<uintptr_t>(&event));
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "the state of the specified event object is signaled.\n"
              "schedule the callback...\n");
}

}  // namespace
