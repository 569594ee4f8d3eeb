// The entry point of every test program: builds the page pool before anything else, as the
// server's main does, then runs the tests.
#include <gtest/gtest.h>

#include "runtime/memory_manager.h"

int main(int argc, char** argv) {
    init_memory_manager();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
