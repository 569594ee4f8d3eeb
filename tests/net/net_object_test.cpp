// The net object: what its construction builds and sets up (on the building thread only), that
// only one exists at a time, what its release leaves, its two settings and its cell counts, and
// that the operations that hold the net's lock wait for another thread that holds it.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <atomic>
#include <cfloat>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "math/random15.h"
#include "net_fixture.h"
#include "runtime/memory_manager.h"
#include "runtime/my_exception.h"
#include "runtime/my_flexi_semaphore.h"
#include "tests/blocked_thread.h"

namespace {

using net_test::NetFixture;

using NetObject = NetFixture;

// The SSE control register without its six exception status flags, which any float operation
// may raise.
uint32_t control_bits() {
    return _mm_getcsr() & ~0x3Fu;
}

// The first value of a 15-bit generator seeded with `seed`, computed here on its own:
// state × 214013 + 2531011 (mod 2^32), then bits 16 to 30.
int32_t first_random_after(uint32_t seed) {
    const uint32_t state = seed * 214013u + 2531011u;
    return static_cast<int32_t>((state >> 16) & 0x7FFFu);
}

TEST_F(NetObject, ANewNetHasFourEmptyRootsZeroSettingsAndTheFileSuffix) {
    net = std::make_unique<ai::operant_net>();
    ASSERT_NE(inputs_pipeline, nullptr);
    ASSERT_NE(outputs_pipeline, nullptr);
    ASSERT_NE(assoc_cells_pipeline, nullptr);
    ASSERT_NE(operants_pipeline, nullptr);
    EXPECT_EQ(net->input_count(), 0);
    EXPECT_EQ(net->output_count(), 0);
    EXPECT_EQ(net->operant_count(), 0);
    EXPECT_EQ(net->parameters[0], 0);
    EXPECT_EQ(net->parameters[1], 0);
    ASSERT_NE(net_file_suffix, nullptr);
    EXPECT_EQ(std::string(net_file_suffix), "_insightful_operant_7");
}

TEST_F(NetObject, ReleaseLeavesNullRootsAndNoLiveBlockAndTheNextNetStartsEmpty) {
    const int64_t before = live_block_count();
    build(10, 3);
    assoc_cells_pipeline->at(1, 2, 3, 0, 1).inputs_side.classifiers.emplace_back();
    net.reset();
    EXPECT_EQ(inputs_pipeline, nullptr);
    EXPECT_EQ(outputs_pipeline, nullptr);
    EXPECT_EQ(assoc_cells_pipeline, nullptr);
    EXPECT_EQ(operants_pipeline, nullptr);
    EXPECT_EQ(live_block_count(), before);

    net = std::make_unique<ai::operant_net>();
    EXPECT_EQ(net->input_count(), 0);
    EXPECT_EQ(net->output_count(), 0);
    EXPECT_EQ(net->operant_count(), 0);
    EXPECT_EQ(assoc_cells_pipeline->at(1, 2, 3, 0, 1).inputs_side.classifiers.size(), 0);
}

TEST_F(NetObject, ASecondNetObjectIsRefusedWhileOneExists) {
    build(3, 1);
    auto* inputs = inputs_pipeline;
    auto* operants = operants_pipeline;
    try {
        ai::operant_net second;
        ADD_FAILURE() << "a second net object was built";
    } catch (const myException& e) {
        EXPECT_FALSE(e.getErrorMessage().empty());
    }
    // The first net keeps its roots and its cells.
    EXPECT_EQ(inputs_pipeline, inputs);
    EXPECT_EQ(operants_pipeline, operants);
    EXPECT_EQ(net->input_count(), 3);
    EXPECT_EQ(net->output_count(), 1);
    EXPECT_EQ(net->operant_count(), 1);

    // Once it is gone, a net can be built again.
    net.reset();
    EXPECT_NO_THROW(net = std::make_unique<ai::operant_net>());
}

TEST_F(NetObject, SetParameterChangesOnlyTheIndexedSetting) {
    build(1, 1);
    struct {
        int32_t value, index, expected0, expected1;
    } const steps[] = {
        {30, 0, 30, 0}, {6, 1, 30, 6}, {99, 2, 30, 6}, {99, -1, 30, 6}, {7, 1, 30, 7},
    };
    for (const auto& s : steps) {
        net->set_parameter(s.value, s.index);
        EXPECT_EQ(net->parameters[0], s.expected0) << "index " << s.index;
        EXPECT_EQ(net->parameters[1], s.expected1) << "index " << s.index;
    }
}

TEST_F(NetObject, CountSettersSizeTheListsAndNumberNewCells) {
    build(0, 0, false);
    net->set_input_count(3);
    net->set_input_count(10);
    net->set_output_count(10);
    ASSERT_EQ(net->input_count(), 10);
    ASSERT_EQ(net->output_count(), 10);
    for (int32_t k = 0; k < 10; ++k) {
        EXPECT_EQ(input(k).index, k);
        EXPECT_EQ(output(k).index, k);
    }
    net->set_input_count(-1);  // refused
    EXPECT_EQ(net->input_count(), 10);
    net->set_output_count(2);
    EXPECT_EQ(net->output_count(), 2);
}

TEST_F(NetObject, SetOperantCountOnTwoOperantsLeavesTheFirstOne) {
    build(0, 0, false);
    {
        myFlexiSemaphoreLock net_lock;
        ai::resize_operant_cells(2);
    }
    operant(0).reference() = {0.5f, 1.0f};
    net->set_operant_count();
    ASSERT_EQ(net->operant_count(), 1);
    EXPECT_EQ(operant(0).index, 0);
    EXPECT_EQ(operant(0).reference().sum, 0.5f);
    net->set_operant_count();  // one stays one
    EXPECT_EQ(net->operant_count(), 1);
}

// The net is built on a worker thread that starts in a mode far from the net's (rounding toward
// zero, divide-by-zero unmasked, no flushing). The worker ends up in the net's mode and with its
// generator seeded by the time of the construction; the test's own thread keeps its mode.
TEST_F(NetObject, FloatingPointSetUpAndSeedActOnTheBuildingThreadOnly) {
    constexpr uint32_t start_mode = (0x1F80u & ~0x0200u) | 0x6000u;
    const uint32_t own_mode = control_bits();

    uint32_t worker_mode = 0;
    float half_of_flt_min = -1.0f;
    int32_t first_random = -1;
    uint32_t seconds_before = 0;
    uint32_t seconds_after = 0;
    std::thread worker([&] {
        _mm_setcsr(start_mode);
        seconds_before = static_cast<uint32_t>(std::time(nullptr));
        auto built = std::make_unique<ai::operant_net>();
        seconds_after = static_cast<uint32_t>(std::time(nullptr));
        first_random = random15();
        worker_mode = control_bits();
        volatile float smallest = FLT_MIN;
        half_of_flt_min = smallest * 0.5f;
        built.reset();
    });
    worker.join();

    // Flush-to-zero (0x8000), denormals-are-zero (0x0040), every exception masked (0x1F80),
    // rounding to nearest (0x6000 clear).
    EXPECT_EQ(worker_mode, 0x9FC0u);
    EXPECT_EQ(net_test::bits(half_of_flt_min), 0u);  // the denormal result flushed to +0
    EXPECT_EQ(control_bits(), own_mode);

    bool seed_found = false;
    for (uint32_t seconds = seconds_before; seconds <= seconds_after; ++seconds) {
        seed_found = seed_found || first_random_after(seconds) == first_random;
    }
    EXPECT_TRUE(seed_found) << "first value " << first_random;
}

// Each operation that holds the net's lock waits while another thread holds it, and goes
// straight through on the thread that holds it.
TEST_F(NetObject, LockedOperationsWaitWhileAnotherThreadHoldsTheNetLock) {
    build(3, 1);
    struct {
        const char* name;
        std::function<void(ai::operant_net&)> run;
    } const operations[] = {
        {"set_parameter", [](ai::operant_net& n) { n.set_parameter(30, 0); }},
        {"set_input_count", [](ai::operant_net& n) { n.set_input_count(4); }},
        {"set_output_count", [](ai::operant_net& n) { n.set_output_count(2); }},
        {"set_operant_count", [](ai::operant_net& n) { n.set_operant_count(); }},
        {"clear_cell_states", [](ai::operant_net& n) { n.clear_cell_states(); }},
        {"load_net", [](ai::operant_net& n) { n.load_net("net_object_test_no_such_file.dat"); }},
    };
    for (const auto& op : operations) {
        std::atomic<bool> done{false};
        std::atomic<pid_t> waiting{0};
        std::thread other;
        {
            myFlexiSemaphoreLock held;
            op.run(*net);  // the holder does not wait for itself
            other = std::thread([&] {
                waiting = this_thread_id();
                op.run(*net);
                done = true;
            });
            EXPECT_TRUE(waits_within(waiting, 5000)) << op.name;
            EXPECT_FALSE(done.load()) << op.name;
        }
        other.join();
        EXPECT_TRUE(done.load()) << op.name;
        EXPECT_EQ(flexi_semaphore.entryCount(), 0) << op.name;
    }
}

}  // namespace
