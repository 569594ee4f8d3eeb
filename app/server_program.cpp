#include "app/server_program.h"

#include "app/console_control.h"
#include "app/run_controller.h"
#include "controller/quindel_controller.h"
#include "platform/console_signals.h"
#include "platform/process_limits.h"
#include "runtime/memory_manager.h"
#include "server/process_state.h"

int run_server_program() {
    init_memory_manager();
    // Every scene holds a descriptor: take all that the system grants. When the limit cannot be
    // raised the server still serves as many as it has.
    platform::raise_descriptor_limit();
    controllerHooks.startup = startup_callback;
    controllerHooks.factory = create_controller;
    platform::ignore_broken_pipes();
    platform::install_console_handler(console_control_handler);
    run_controller();
    liveThreadCount.store(-1);
    return 0;
}
