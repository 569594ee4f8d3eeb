/*
 * Provides the fixture helpers behind the served-controller tests. scratch_directory moves the
 * process into a fresh mkdtemp directory, and startup_semaphores puts the two start-up semaphores
 * into the process globals. controller_session then starts the client threads with the controller
 * factory, connects a loopback scene and wraps it in a stepping_scene. That scene sends and
 * receives through the loopback with a 20-second wait per message. Its members are declared
 * directory and semaphores first, so both outlive the threads and scene built after them.
 */
#include "tests/controller/served_controller.h"

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "server/process_state.h"

namespace controller_test {

namespace {

// How long the scene waits for any one message of the server: a step with a decision takes
// much longer in the sanitizer's build.
constexpr std::chrono::milliseconds receive_limit{20000};

}  // namespace

scratch_directory::scratch_directory() {
    // mkdtemp rewrites the trailing XXXXXX in place, so afterwards pattern holds the created path.
    char pattern[] = "/tmp/quindel_controller_XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        throw std::runtime_error("no scratch directory");
    }
    path_ = pattern;
    previous_ = std::filesystem::current_path().string();
    std::filesystem::current_path(path_);
}

scratch_directory::~scratch_directory() {
    // The error_code overloads keep the destructor from throwing; the directory is left before it
    // is removed.
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
}

startup_semaphores::startup_semaphores() {
    netExistSemaphore = new mySemaphore("net_exist_semaphore");
    stepCompletionSemaphore = new mySemaphore("step_completion_semaphore");
}

startup_semaphores::~startup_semaphores() {
    delete netExistSemaphore;
    delete stepCompletionSemaphore;
    // Nulled so nothing later reaches deleted semaphores through the globals.
    netExistSemaphore = nullptr;
    stepCompletionSemaphore = nullptr;
}

std::string file_bytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool file_exists(const std::string& name) {
    return std::filesystem::exists(name);
}

controller_session::controller_session() {
    // Zero pause makes each step return at once.
    quindel::step_pause_ms = 0;
    threads_ = std::make_unique<ClientThreads>(create_controller);
    served_ = threads_->connect();
    LoopbackScene& loopback = served_->scene();
    stepping_ = std::make_unique<stepping_scene>(scene_transport{
        [&loopback](const byte_string& bytes) { loopback.send(bytes); },
        [&loopback](std::size_t count) { return loopback.receive(count, receive_limit); }});
}

controller_session::~controller_session() {
    // Torn down in reverse order: the stepping scene's lambdas hold a reference to the loopback
    // owned by served_.
    stepping_.reset();
    served_.reset();
    threads_.reset();
    quindel::step_pause_ms = quindel::step_end_pause_ms;
}

scene_step controller_session::step() {
    scene_step seen = stepping_->step();
    EXPECT_TRUE(seen.completed) << seen.problem;
    return seen;
}

scene_step controller_session::steps(int n) {
    scene_step seen;
    for (int i = 0; i < n; ++i) {
        seen = step();
        // Stops at the first incomplete step and returns it; step() has already reported its
        // problem.
        if (!seen.completed) {
            break;
        }
    }
    return seen;
}

void controller_session::command(int32_t command) {
    EXPECT_TRUE(stepping_->command(command)) << command;
}

QuindelController_Server& controller_session::controller() {
    // Null when no controller exists or it is another type.
    auto* controller = dynamic_cast<QuindelController_Server*>(controllerInstance.load());
    if (controller == nullptr) {
        throw std::logic_error("no controller is served");
    }
    return *controller;
}

void controller_session::redraw() {
    mySemaphoreLock net_exist(*netExistSemaphore);
    controller().show_status(&quindel::scroll_column, &quindel::scroll_row);
}

}  // namespace controller_test
