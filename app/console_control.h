// The console control handler and the orderly shutdown it starts.
//
// Closing the console, logging off or shutting the system down deletes the controller, sets the
// shutdown flag and then waits until main has finished its run routine, so that the handler
// returns only after the orderly shutdown. Every other console event is left to the system.
#pragma once

#include <cstdint>

// For the close, log-off and shutdown events: shutdown_controller, then 1. For every other
// event: 0 at once.
int32_t console_control_handler(uint32_t event);

// Waits for "execSemaphore" (a step being served finishes first, reply included), deletes the
// controller, sets the shutdown flag, releases the semaphore, and waits until the live-thread
// counter reads -1. An event before the server exists only sets the flag; a second event while
// the first is being handled changes nothing.
void shutdown_controller();
