#include "app/run_controller.h"

#include <cstdint>

#include "app/process_state.h"
#include "platform/wait.h"
#include "server/tcp_server.h"

namespace {

constexpr uint32_t poll_interval_ms = 1000;
constexpr uint32_t teardown_pause_ms = 3000;

}  // namespace

void run_controller() {
    if (controller_hooks.startup != nullptr) {
        controller_hooks.startup();
    }
    start_server();
    while (!shutdown_flag.load()) {
        platform::sleep_ms(poll_interval_ms);
    }
    // The accept thread stays blocked in its accept call and never lowers the counter.
    while (live_thread_count.load() > 1) {
        platform::sleep_ms(poll_interval_ms);
    }
    stop_server();
    platform::sleep_ms(teardown_pause_ms);
}
