// Test helper: checks that must see the process as main left it (a fresh page pool, unused
// process-wide slots) run in a fresh process of the same test program, whatever the tests
// before them in this process did. The child runs only the test that asks for it (a death test
// in the "threadsafe" style starts the program anew), reports the checks' failures on its
// standard error, which the parent shows, and exits with 0 only when every check held.
#pragma once

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

// Runs the checks, reports their failures on standard error and ends the process: with 0 when
// every check held, with 1 otherwise.
[[noreturn]] inline void run_checks_and_exit(void (*checks)()) {
    testing::TestPartResultArray failures;
    {
        testing::ScopedFakeTestPartResultReporter intercept(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        checks();
    }
    for (int i = 0; i < failures.size(); ++i) {
        std::cerr << failures.GetTestPartResult(i) << '\n';
    }
    std::exit(failures.size() == 0 ? 0 : 1);
}

// Runs the checks in a fresh process and expects them all to hold.
inline void expect_in_fresh_process(void (*checks)()) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(run_checks_and_exit(checks), testing::ExitedWithCode(0), "");
}
