// Console control events. A terminal that is closed sends the process SIGHUP, a log-off or a
// system shutdown sends SIGTERM; both are handled on a thread of their own, which calls the
// console control handler with the event's code. SIGINT and SIGQUIT (Ctrl+C, Ctrl+\) keep their
// default action.
#pragma once

#include <cstdint>

namespace platform {

// The event codes that the handler receives.
inline constexpr uint32_t console_close_event = 2;
inline constexpr uint32_t console_logoff_event = 5;
inline constexpr uint32_t console_shutdown_event = 6;

// Returns non-zero when it handled the event.
using console_handler = int32_t (*)(uint32_t event);

// Blocks SIGHUP and SIGTERM in the calling thread and starts the thread that waits for them and
// calls the handler: SIGHUP as console_close_event, SIGTERM as console_shutdown_event.
// REQUIRES: called by main before any other thread starts, so that every thread inherits the
// blocked signals. Returns false and sets the last error when the thread cannot start.
bool install_console_handler(console_handler handler);

// Ignores SIGPIPE in the whole process: a send to a closed peer then fails with an error
// instead of ending the process.
void ignore_broken_pipes();

}  // namespace platform
