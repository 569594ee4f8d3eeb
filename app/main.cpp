// The server program: builds the page pool, plugs the controller into the server, installs the
// console control handler and runs until the orderly shutdown has finished.
#include "app/server_program.h"

int main() {
    return run_server_program();
}
