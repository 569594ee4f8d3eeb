#include "platform/errors.h"

#include <string.h>

namespace platform {

namespace {
thread_local constinit int thread_last_error = 0;
}

int last_error() {
    return thread_last_error;
}

void set_last_error(int code) {
    thread_last_error = code;
}

std::string error_text(int code) {
    char buffer[256];
    // GNU strerror_r returns a pointer that may or may not be the buffer.
    const char* text = strerror_r(code, buffer, sizeof buffer);
    return std::string(text);
}

}  // namespace platform
