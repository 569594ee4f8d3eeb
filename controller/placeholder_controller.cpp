/*
 * Supplies a controller that adds nothing to Controller_Server, and the server's two hooks. The
 * factory allocates it without throwing and stores it in controllerInstance, possibly as null.
 * Start-up creates both semaphores unless they already exist.
 */
#include "controller/placeholder_controller.h"

#include <new>

#include "runtime/my_semaphore.h"
#include "server/controller_server.h"
#include "server/process_state.h"

namespace {

class placeholder_controller : public Controller_Server {};

}  // namespace

Controller_Server* create_controller() {
    Controller_Server* controller = new (std::nothrow) placeholder_controller();
    controllerInstance.store(controller);
    return controller;
}

void startup_callback() {
    if (netExistSemaphore != nullptr) {
        return;
    }
    netExistSemaphore = new mySemaphore("net_exist_semaphore");
    stepCompletionSemaphore = new mySemaphore("step_completion_semaphore");
}
