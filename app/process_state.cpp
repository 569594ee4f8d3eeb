#include "app/process_state.h"

#include "server/controller_server.h"

std::atomic<bool> shutdown_flag{false};
std::atomic<int32_t> live_thread_count{0};
std::atomic<Controller_Server*> controller_instance{nullptr};
controller_hook_slots controller_hooks;

mySemaphore* net_exist_semaphore = nullptr;
mySemaphore* step_completion_semaphore = nullptr;
myThread* keyboard_thread_record = nullptr;
myThread* beep_thread_record = nullptr;

void delete_controller() {
    // Out of the pointer first, so that no reader finds an object being deleted.
    Controller_Server* controller = controller_instance.exchange(nullptr);
    delete controller;
}
