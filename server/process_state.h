// The process-wide state that the server and the controller share: the shutdown flag, the count
// of live worker threads, the one controller that serves every scene, the two hooks through
// which the controller plugs itself into the server, and the controller's start-up objects that
// the server frees when it stops. It lives beside the server, below the controller and the
// program, so that the server knows no concrete controller and nothing here looks up.
//
// Thread safety: the flag, the counter and the controller pointer are atomics: every thread
// polls the flag, threads raise and lower the counter as they start and end, and the keyboard
// thread reads the controller pointer without "execSemaphore". The controller object itself is
// created, reset, dispatched to and deleted only under "execSemaphore"; whoever deletes it takes
// it out of the pointer first. The hooks are written once by main before any thread starts.
#pragma once

#include <atomic>
#include <cstdint>

class Controller_Server;
class mySemaphore;
class myThread;

// Set when the process is to end: by the console control handler, by the accept thread on a
// failed accept, by the controller's step on the scene's exit button. Never cleared.
extern std::atomic<bool> shutdownFlag;

// Worker threads alive, not counting the main thread: the keyboard and beep threads, the accept
// thread (which never lowers it) and one per connected scene. 1 means only the accept thread is
// left. main sets it to -1 once the run routine has returned.
extern std::atomic<int32_t> liveThreadCount;

// The controller that serves every scene; null until the factory has made one.
extern std::atomic<Controller_Server*> controllerInstance;

// The hooks through which main plugs the controller into the server: slot 0 the factory, which
// stores the new controller in controllerInstance itself, and slot 1 the start-up routine.
struct controllerHookSlots {
    Controller_Server* (*factory)() = nullptr;
    void (*startup)() = nullptr;
};
extern controllerHookSlots controllerHooks;

// The controller's start-up objects: "net_exist_semaphore", "step_completion_semaphore" and the
// records of the keyboard and beep threads. Null until the start-up routine makes them; the
// server deletes them when it stops.
extern mySemaphore* netExistSemaphore;
extern mySemaphore* stepCompletionSemaphore;
extern myThread* keyboardThreadRecord;
extern myThread* beepThreadRecord;

// Takes the controller out of controllerInstance and deletes it through its virtual
// destructor; nothing when there is none.
// REQUIRES: "execSemaphore" is held.
void deleteController();
