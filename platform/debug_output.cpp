#include "platform/debug_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

void write_debugger_output(const char* text) {
    const size_t length = std::strlen(text);
    size_t written = 0;
    while (written < length) {
        const ssize_t result = ::write(STDERR_FILENO, text + written, length - written);
        if (result < 0 && errno == EINTR) {
            continue;
        }
        if (result <= 0) {
            return;  // nobody is listening: a trace is never worth a failure
        }
        written += static_cast<size_t>(result);
    }
}

}  // namespace platform
