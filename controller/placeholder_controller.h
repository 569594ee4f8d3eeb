// The controller that the server runs until the robot controller is built: it answers every
// operation by doing nothing, so that scenes can connect, step and send commands.
#pragma once

class Controller_Server;

// The factory hook: makes the controller through the memory manager's non-throwing path and
// stores it in controllerInstance; both null when the allocation fails.
Controller_Server* create_controller();

// The start-up hook: creates "net_exist_semaphore" and then "step_completion_semaphore" once
// per process (the server deletes them when it stops).
void startup_callback();
