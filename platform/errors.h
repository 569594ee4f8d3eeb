// Error codes of the platform layer.
//
// The runtime classes report a failed system call with the calling thread's last error and the
// system's text for it. On this platform the codes are errno values and the texts are
// strerror's. Each platform call that fails stores its code as the thread's last error, so a
// later unrelated call that clobbers errno cannot change what the caller reads.
#pragma once

#include <string>

namespace platform {

// The calling thread's last error code, as left by the last failing platform call.
int last_error();

// Sets the calling thread's last error code.
void set_last_error(int code);

// Sets the calling thread's last error and gives back the call's failure result.
template <class Result>
Result fail_with(int code, Result failure) {
    set_last_error(code);
    return failure;
}

// The system's text for an error code ("Unknown error N" for a code it does not know).
std::string error_text(int code);

}  // namespace platform
