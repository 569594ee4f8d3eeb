// The server program's whole run, from the page pool to the end of the orderly shutdown.
#pragma once

// Builds the page pool, raises the process's descriptor limit as far as it may go, plugs the
// controller into the server, installs the console control handler, runs until the orderly
// shutdown has finished, and gives main's exit code: 0.
int run_server_program();
