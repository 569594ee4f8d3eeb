/*
 * Turns the console's close, log-off and shutdown events into one orderly shutdown: the handler
 * returns only after shutdown_controller has deleted the controller, set the shutdown flag and
 * seen main store -1 in the live-thread counter.
 */
#include "app/console_control.h"

#include <atomic>

#include "platform/console_signals.h"
#include "server/process_state.h"
#include "server/program_pause.h"
#include "server/tcp_server.h"

namespace {

std::atomic<bool> shutdown_started{false};

constexpr uint32_t poll_interval_ms = 1000;

void delete_controller_and_flag_shutdown() {
    deleteController();
    shutdownFlag.store(true);
}

}  // namespace

int32_t console_control_handler(uint32_t event) {
    switch (event) {
        case platform::console_close_event:
        case platform::console_logoff_event:
        case platform::console_shutdown_event:
            shutdown_controller();
            return 1;
        default:
            return 0;
    }
}

void shutdown_controller() {
    // Only the first event runs the shutdown; any later one returns at once.
    if (shutdown_started.exchange(true)) {
        return;
    }
    if (!runUnderExecSemaphore(delete_controller_and_flag_shutdown)) {
        shutdownFlag.store(true);
    }
    // Polled once a second; main stores -1 only after the run routine returns.
    while (liveThreadCount.load() != -1) {
        programPause(poll_interval_ms);
    }
}
