#include "math/debug_trace.h"

#include <cstdarg>
#include <cstdio>

#include "platform/debug_output.h"

bool debug_trace_enabled = false;

void debug_trace(const char* format, ...) {
    if (!debug_trace_enabled) {
        return;
    }
    // vsnprintf cuts a longer text and always terminates it inside the buffer.
    char text[debug_trace_length + 1];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (length < 0) {
        return;  // a format the runtime cannot render leaves no trace
    }
    platform::write_debugger_output(text);
}
