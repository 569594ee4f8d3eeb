/*
 * Answers whether standard input is a terminal, through isatty.
 */
#include "platform/terminal.h"

#include <unistd.h>

namespace platform {

bool standard_input_is_terminal() {
    return isatty(STDIN_FILENO) == 1;
}

}  // namespace platform
