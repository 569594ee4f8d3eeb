// Test fixture: the robot controller as the server runs it, in this process. A client thread of
// the server serves one fake scene over loopback with the controller that the real factory
// makes; the test steps the scene with a stepping_scene, which answers the controller's
// requests. The controller's files go to a fresh working directory of the test's own.
//
// The start-up routine's two semaphores are made for the test, without its keyboard and beep
// threads (they would run until the shutdown flag, which a test in this process never sets), so
// nothing redraws: a test calls show_status itself where the keyboard thread would. Steps end
// without their pause.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controller/quindel_controller.h"
#include "runtime/my_semaphore.h"
#include "tests/server/served_scene.h"
#include "tests/stepping_scene.h"

namespace controller_test {

// A fresh directory, made the working directory for the object's life and removed after.
class scratch_directory {
  public:
    scratch_directory();
    ~scratch_directory();
    scratch_directory(const scratch_directory&) = delete;
    scratch_directory& operator=(const scratch_directory&) = delete;

    const std::string& path() const { return path_; }

  private:
    std::string path_;
    std::string previous_;
};

// "net_exist_semaphore" and "step_completion_semaphore" in the process state for the object's
// life, as the start-up routine leaves them.
class startup_semaphores {
  public:
    startup_semaphores();
    ~startup_semaphores();
    startup_semaphores(const startup_semaphores&) = delete;
    startup_semaphores& operator=(const startup_semaphores&) = delete;
};

// The file's bytes; empty when it cannot be read.
std::string file_bytes(const std::string& name);
bool file_exists(const std::string& name);

// The name of the net file that the controller saves and loads.
inline const std::string default_net_file = "net_o_30_6_4_insightful_operant_7.dat";

// The controller served to one scene: made by the server's factory on the scene's client thread
// and reset there, before the first step.
class controller_session {
  public:
    controller_session();
    // Ends the client thread (its scene closes), deletes the controller, puts the process state
    // and the working directory back.
    ~controller_session();
    controller_session(const controller_session&) = delete;
    controller_session& operator=(const controller_session&) = delete;

    stepping_scene& scene() { return *stepping_; }

    // One step, expected to complete.
    scene_step step();
    // Runs n steps and expects each to complete; the last step.
    scene_step steps(int n);
    // Sends the command, expecting its answers.
    void command(int32_t command);

    // The controller, for checks between steps. REQUIRES: a step has been served.
    QuindelController_Server& controller();

    // Calls the controller's redraw as the keyboard thread does, under "net_exist_semaphore".
    void redraw();

    // Runs the action with the controller while holding "execSemaphore", as a client thread
    // holds it around a dispatch.
    template <class Action>
    void with_controller(Action action) {
        mySemaphore exec("execSemaphore");
        mySemaphoreLock lock(exec);
        action(controller());
    }

  private:
    scratch_directory directory_;
    startup_semaphores semaphores_;
    std::unique_ptr<ClientThreads> threads_;
    std::unique_ptr<ServedScene> served_;
    std::unique_ptr<stepping_scene> stepping_;
};

// A test with a controller session of its own.
class ServedController : public testing::Test {
  protected:
    void SetUp() override { session_ = std::make_unique<controller_session>(); }
    void TearDown() override { session_.reset(); }

    controller_session& session() { return *session_; }
    stepping_scene& scene() { return session_->scene(); }
    scene_step step() { return session_->step(); }
    scene_step steps(int n) { return session_->steps(n); }
    void command(int32_t command) { session_->command(command); }
    QuindelController_Server& controller() { return session_->controller(); }
    void redraw() { session_->redraw(); }
    template <class Action>
    void with_controller(Action action) {
        session_->with_controller(action);
    }

  private:
    std::unique_ptr<controller_session> session_;
};

// The text that a view placed at the line and column, if any (the last one put there).
inline std::optional<std::string> at(const std::vector<quindel::screen_text>& view, int32_t line,
                                     int32_t column) {
    std::optional<std::string> found;
    for (const quindel::screen_text& text : view) {
        if (text.line == line && text.column == column) {
            found = text.text;
        }
    }
    return found;
}

}  // namespace controller_test
