#include "controller/placeholder_controller.h"

#include <new>

#include "app/process_state.h"
#include "runtime/my_semaphore.h"
#include "server/controller_server.h"

namespace {

class placeholder_controller : public Controller_Server {};

}  // namespace

Controller_Server* create_controller() {
    Controller_Server* controller = new (std::nothrow) placeholder_controller();
    controller_instance.store(controller);
    return controller;
}

void startup_callback() {
    if (net_exist_semaphore != nullptr) {
        return;
    }
    net_exist_semaphore = new mySemaphore("net_exist_semaphore");
    step_completion_semaphore = new mySemaphore("step_completion_semaphore");
}
