#include "app/run_controller.h"

#include <cstdint>

#include "server/process_state.h"
#include "server/program_pause.h"
#include "server/tcp_server.h"

namespace {

constexpr uint32_t poll_interval_ms = 1000;
constexpr uint32_t teardown_pause_ms = 3000;

}  // namespace

void run_controller() {
    if (controllerHooks.startup != nullptr) {
        controllerHooks.startup();
    }
    start_server();
    while (!shutdownFlag.load()) {
        programPause(poll_interval_ms);
    }
    // Until the other worker threads have ended (the accept thread stays blocked in its accept
    // call and never lowers the counter) and the accept thread has finished its start-up, which
    // uses what stop_server frees.
    while (!serverIsDrained()) {
        programPause(poll_interval_ms);
    }
    stop_server();
    programPause(teardown_pause_ms);
}
