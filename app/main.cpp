// The server program: builds the page pool, plugs the controller into the server, installs the
// console control handler and runs until the orderly shutdown has finished.
#include "app/console_control.h"
#include "app/run_controller.h"
#include "controller/placeholder_controller.h"
#include "platform/console_signals.h"
#include "runtime/memory_manager.h"
#include "server/process_state.h"

int main() {
    init_memory_manager();
    controllerHooks.startup = startup_callback;
    controllerHooks.factory = create_controller;
    platform::ignore_broken_pipes();
    platform::install_console_handler(console_control_handler);
    run_controller();
    liveThreadCount.store(-1);
    return 0;
}
