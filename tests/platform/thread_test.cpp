/*
 * Tests that a started thread runs in the default floating-point mode whatever mode its creator
 * has, that its function's return value becomes its exit code, and that null handles fail.
 */
#include "platform/thread.h"

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cerrno>

#include "platform/errors.h"
#include "platform/wait.h"

namespace {

// Runs in the new thread: stores the thread's control register through result and returns 7, the
// exit code checked later.
uint32_t read_control_register(void* result) {
    *static_cast<unsigned*>(result) = _mm_getcsr();
    return 7;
}

TEST(Thread, StartsInTheDefaultFloatingPointModeAndKeepsItsExitCode) {
    const unsigned saved = _mm_getcsr();
    _mm_setcsr(saved | 0x8040);  // flush-to-zero and denormals-are-zero in the starting thread
    unsigned seen = 0;
    uint32_t id = 0;
    platform::thread* handle = platform::start_thread(read_control_register, &seen, 0, &id);
    // Restored only after start_thread returns, so the creator's flags are still set while the new
    // thread is made.
    _mm_setcsr(saved);
    ASSERT_NE(handle, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(platform::wait_thread(handle, platform::infinite), platform::wait_object_0);
    // The mask leaves out the low six bits, the exception flags the thread's own work may have
    // raised.
    EXPECT_EQ(seen & 0xFFC0u, 0x1F80u);  // every exception masked, round to nearest, no FTZ/DAZ
    uint32_t code = 0;
    EXPECT_TRUE(platform::get_exit_code(handle, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_TRUE(platform::close_thread(handle));
}

TEST(Thread, ControlsThatThisSystemCannotPerformFailCleanly) {
    platform::set_last_error(0);
    EXPECT_EQ(platform::wait_thread(nullptr, 0), platform::wait_failed);
    EXPECT_EQ(platform::last_error(), EBADF);
    EXPECT_EQ(platform::get_thread_priority(nullptr), platform::priority_error);
    // On a null handle setting the ideal processor gives -1.
    EXPECT_EQ(platform::set_thread_ideal_processor(nullptr, 0), -1);
}

}  // namespace
