// The process's terminal: whether a person sits at it. The status screen opens only when the
// standard input is a terminal; a server started as a service, by CI or with its input
// redirected runs without a screen. Thread safety: a pure query.
#pragma once

namespace platform {

// True when the standard input is a terminal.
bool standard_input_is_terminal();

// The path of the process's controlling terminal.
inline constexpr const char* controlling_terminal_path = "/dev/tty";

}  // namespace platform
