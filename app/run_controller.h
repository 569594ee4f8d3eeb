// The run routine: starts the controller's services and the TCP server, serves until the
// shutdown flag is set and the worker threads have ended, then tears the server down.
#pragma once

void run_controller();
