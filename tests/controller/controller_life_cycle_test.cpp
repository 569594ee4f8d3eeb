// The controller's life cycle on the test's thread: the first reset, the net built from the
// default file, the pending command, the redraw's bookkeeping, the locks that reset and the
// destructor take, and the start-up routine with its two threads (in a fresh process, which the
// shutdown flag may end).
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "controller/quindel_controller.h"
#include "platform/wait.h"
#include "runtime/my_thread.h"
#include "server/process_state.h"
#include "tests/blocked_thread.h"
#include "tests/controller/served_controller.h"
#include "tests/fresh_process.h"
#include "tests/runtime/flexi_probe.h"

namespace {

using controller_test::default_net_file;
using controller_test::file_exists;

class ControllerLifeCycle : public testing::Test {
  protected:
    void SetUp() override {
        saved_mode_ = _mm_getcsr();
        directory_ = std::make_unique<controller_test::scratch_directory>();
        semaphores_ = std::make_unique<controller_test::startup_semaphores>();
    }
    void TearDown() override {
        controller.reset();
        semaphores_.reset();
        directory_.reset();
        _mm_setcsr(saved_mode_);
    }

    // A new controller, reset as the server resets it.
    QuindelController_Server& make_reset_controller() {
        controller.reset();
        controller = std::make_unique<QuindelController_Server>();
        controller->reset_controller();
        return *controller;
    }

    std::unique_ptr<QuindelController_Server> controller;

  private:
    uint32_t saved_mode_ = 0;
    std::unique_ptr<controller_test::scratch_directory> directory_;
    std::unique_ptr<controller_test::startup_semaphores> semaphores_;
};

bool some_file_starts_with(const std::string& prefix) {
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        if (entry.path().filename().string().rfind(prefix, 0) == 0) {
            return true;
        }
    }
    return false;
}

TEST_F(ControllerLifeCycle, TheFirstResetOnAMissingNetFileLeavesTheDefaultNet) {
    QuindelController_Server& c = make_reset_controller();
    ASSERT_NE(net_instance, nullptr);
    EXPECT_EQ(net_instance->input_count(), 3);
    EXPECT_EQ(net_instance->output_count(), 1);
    EXPECT_EQ(net_instance->operant_count(), 1);
    EXPECT_EQ(net_instance->default_file_name(), default_net_file);
    EXPECT_EQ(c.reference_level, -1.0f);
    EXPECT_EQ(c.max_reference_level, -1.0f);
    EXPECT_EQ(c.controller_state, 4);
    EXPECT_EQ(c.saved_state, 4);
    EXPECT_TRUE(c.decision_pending);
    EXPECT_TRUE(c.force_redraw);
    EXPECT_EQ(c.mode, 1);
    EXPECT_EQ(c.pending_command, -1);
    EXPECT_EQ(c.action_table.net, net_instance);
    EXPECT_EQ(c.action_table.count, 3);
    EXPECT_EQ(quindel::step_number, -1);
    EXPECT_EQ(quindel::first_scene_step, -1);
    // The test-series file exists from the controller's construction on.
    EXPECT_TRUE(some_file_starts_with("testseries "));
    EXPECT_FALSE(file_exists(default_net_file));
}

TEST_F(ControllerLifeCycle, ANewControllerNumbersAndRecoversAfresh) {
    // What a controller deleted in the middle of a recovery leaves behind.
    quindel::first_scene_step = 500;
    quindel::step_number = 20;
    quindel::recovery_countdown = 7;
    make_reset_controller();
    EXPECT_EQ(quindel::first_scene_step, -1);
    EXPECT_EQ(quindel::step_number, -1);
    EXPECT_EQ(quindel::recovery_countdown, -1);
}

TEST_F(ControllerLifeCycle, AResetBuildsTheNetAgainFromTheSavedFile) {
    make_reset_controller();
    // A step's reference and inputs, moved to their previous fields, then saved.
    net_instance->set_operant_reference({-0.5f, 2.0f}, {0.0f, 0.0f});
    const float inputs[8] = {1.0f, 0.0f, 1.0f, 0, 0, 0, 0, 0};
    net_instance->set_pipeline_inputs<8>(inputs);
    net_instance->advance_step();
    net_instance->save_net(nullptr);
    ASSERT_TRUE(file_exists(default_net_file));

    controller->reference_level = 3.0f;
    controller->stage_flags[0] = 0.5f;
    controller->stage_flags[1] = 0.5f;
    controller->stage_flags[2] = 0.5f;
    controller->set_pending_command(5);
    controller->reset_controller();
    // The reference of the last step before the save (-0.5 ÷ 2 = -0.25), and stage flags A and B
    // from the inputs of that step; C and the pending command stay.
    EXPECT_EQ(controller->reference_level, -0.25f);
    EXPECT_EQ(controller->max_reference_level, -0.25f);
    EXPECT_EQ(controller->stage_flags[0], 1.0f);
    EXPECT_EQ(controller->stage_flags[1], 0.0f);
    EXPECT_EQ(controller->stage_flags[2], 0.5f);
    EXPECT_EQ(controller->pending_command, 5);
    EXPECT_EQ(net_instance->input_count(), 3);
    EXPECT_EQ(net_instance->operant_count(), 1);

    // An unreadable file is a failed load: the empty default net, nothing thrown.
    std::filesystem::resize_file(default_net_file, 20);
    EXPECT_NO_THROW(controller->reset_controller());
    EXPECT_EQ(net_instance->input_count(), 3);
    EXPECT_EQ(net_instance->output_count(), 1);
    EXPECT_EQ(controller->reference_level, -0.25f);
}

TEST_F(ControllerLifeCycle, OnlyCommandsZeroToTenArePending) {
    QuindelController_Server& c = make_reset_controller();
    const struct {
        int32_t command;
        int32_t pending;
    } cases[] = {{3, 3},         {11, 3}, {-1, 3},  {INT32_MIN, 3},
                 {INT32_MAX, 3}, {0, 0},  {10, 10}, {7, 7}};
    for (const auto& each : cases) {
        c.set_pending_command(each.command);
        EXPECT_EQ(c.pending_command, each.pending) << each.command;
    }
}

TEST_F(ControllerLifeCycle, ARedrawDrawsWhenForcedOrMovedAndCorrectsANegativePosition) {
    QuindelController_Server& c = make_reset_controller();
    int32_t column = 0;
    int32_t row = 0;
    // Without a window, too, a redraw composes the screen and clears the forced redraw.
    ASSERT_TRUE(c.force_redraw);
    c.show_status(&column, &row);
    EXPECT_FALSE(c.force_redraw);
    EXPECT_FALSE(c.status_texts.empty());

    // Not forced and not moved: nothing drawn.
    c.status_texts.clear();
    c.show_status(&column, &row);
    EXPECT_TRUE(c.status_texts.empty());

    // A moved position draws; a negative one is corrected to 0 after it was remembered, so the
    // next redraw at 0 draws again.
    column = -2;
    c.show_status(&column, &row);
    EXPECT_FALSE(c.status_texts.empty());
    EXPECT_EQ(column, 0);
    c.status_texts.clear();
    c.show_status(&column, &row);
    EXPECT_FALSE(c.status_texts.empty());
    c.status_texts.clear();
    c.show_status(&column, &row);
    EXPECT_TRUE(c.status_texts.empty());

    c.force_redraw = true;
    c.show_status(&column, &row);
    EXPECT_FALSE(c.status_texts.empty());
}

TEST_F(ControllerLifeCycle, ResetTakesTheNetExistSemaphoreBeforeTheNetsLock) {
    QuindelController_Server& c = make_reset_controller();
    ai::operant_net* old_net = net_instance;
    netExistSemaphore->wait();
    std::atomic<pid_t> resetting{0};
    std::thread reset([&c, &resetting] {
        resetting = this_thread_id();
        c.reset_controller();
    });
    // Waiting for "net_exist_semaphore", the reset holds nothing and has deleted nothing.
    EXPECT_TRUE(waits_within(resetting, 5000));
    EXPECT_TRUE(freeForOthers());
    EXPECT_EQ(net_instance, old_net);
    netExistSemaphore->release();
    reset.join();
    EXPECT_NE(net_instance, nullptr);
}

TEST_F(ControllerLifeCycle, TheDestructorWaitsForTheNetExistSemaphoreBeforeTearingDown) {
    make_reset_controller();
    // A redraw in progress holds "net_exist_semaphore".
    netExistSemaphore->wait();
    Controller_Server* doomed = controller.release();
    std::atomic<bool> deleted{false};
    std::atomic<pid_t> deleting{0};
    std::thread deleter([&] {
        deleting = this_thread_id();
        delete doomed;
        deleted = true;
    });
    EXPECT_TRUE(waits_within(deleting, 5000));
    EXPECT_FALSE(deleted);
    EXPECT_NE(net_instance, nullptr);
    EXPECT_TRUE(freeForOthers());
    netExistSemaphore->release();
    deleter.join();
    EXPECT_EQ(net_instance, nullptr);
}

// --- the start-up routine and its threads, which run until the shutdown flag is set

bool within(int milliseconds, const std::function<bool()>& condition) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        platform::sleep_ms(5);
    }
    return true;
}

void startup_threads_serve_until_the_shutdown() {
    controller_test::scratch_directory directory;
    // Headless, as under CI, also where the tests run from a terminal: the keyboard thread opens
    // no screen, reads no key, and its redraws still clear the forced redraw.
    ASSERT_NE(std::freopen("/dev/null", "r", stdin), nullptr);
    startup_callback();
    ASSERT_NE(netExistSemaphore, nullptr);
    ASSERT_NE(stepCompletionSemaphore, nullptr);
    ASSERT_NE(keyboardThreadRecord, nullptr);
    ASSERT_NE(beepThreadRecord, nullptr);
    EXPECT_EQ(liveThreadCount.load(), 2);
    EXPECT_EQ(netExistSemaphore->getName(), "net_exist_semaphore");
    EXPECT_EQ(stepCompletionSemaphore->getName(), "step_completion_semaphore");

    // Once per process.
    mySemaphore* first = netExistSemaphore;
    myThread* keyboard = keyboardThreadRecord;
    startup_callback();
    EXPECT_EQ(netExistSemaphore, first);
    EXPECT_EQ(keyboardThreadRecord, keyboard);
    EXPECT_EQ(liveThreadCount.load(), 2);

    // The beep thread takes the flag.
    quindel::beep_flag = true;
    EXPECT_TRUE(within(1000, [] { return !quindel::beep_flag.load(); }));

    // With a controller and its net, the keyboard thread redraws within ten of its rounds,
    // which ends a display state's wait for the screen.
    create_controller();
    auto* controller = static_cast<QuindelController_Server*>(controllerInstance.load());
    ASSERT_NE(controller, nullptr);
    controller->reset_controller();
    ASSERT_TRUE(controller->force_redraw);
    EXPECT_TRUE(within(2000, [&] { return !controller->force_redraw.load(); }));

    shutdownFlag = true;
    EXPECT_TRUE(within(2000, [] { return liveThreadCount.load() == 0; }));
    Controller_Server* doomed = controllerInstance.exchange(nullptr);
    delete doomed;
}

TEST(ControllerStartup, TheStartupRoutineMakesItsSemaphoresAndThreadsOnce) {
    expect_in_fresh_process(startup_threads_serve_until_the_shutdown);
}

}  // namespace
