#include "server/process_state.h"

#include "server/controller_server.h"

std::atomic<bool> shutdownFlag{false};
std::atomic<int32_t> liveThreadCount{0};
std::atomic<Controller_Server*> controllerInstance{nullptr};
controllerHookSlots controllerHooks;

mySemaphore* netExistSemaphore = nullptr;
mySemaphore* stepCompletionSemaphore = nullptr;
myThread* keyboardThreadRecord = nullptr;
myThread* beepThreadRecord = nullptr;

void deleteController() {
    // Out of the pointer first, so that no reader finds an object being deleted.
    Controller_Server* controller = controllerInstance.exchange(nullptr);
    delete controller;
}
