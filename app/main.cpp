// The server program: builds the page pool, plugs the controller into the server, installs the
// console control handler and runs until the orderly shutdown has finished.
#include "app/console_control.h"
#include "app/process_state.h"
#include "app/run_controller.h"
#include "controller/placeholder_controller.h"
#include "platform/console_signals.h"
#include "runtime/memory_manager.h"

int main() {
    init_memory_manager();
    controller_hooks.startup = startup_callback;
    controller_hooks.factory = create_controller;
    platform::ignore_broken_pipes();
    platform::install_console_handler(console_control_handler);
    run_controller();
    live_thread_count.store(-1);
    return 0;
}
