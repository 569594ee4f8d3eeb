// Fatal socket failures: Winsock start-up and clean-up, creating, binding and listening on a
// socket, and every socket option call. The server cannot serve a scene without them, so the
// failure is shown on the console, the thread waits ten seconds so that it can be read, and the
// process ends with exit code 1 (static objects are still destroyed: the logs get their footers).
//
// Tests put a handler of their own in place of that ending.
//
// Thread safety: failFatally may run on any thread; setFatalSocketHandler is meant for test
// set-up, not for a change while sockets fail.
#pragma once

#include <cstdint>

#include "runtime/my_exception.h"

// The pause before the process ends, in milliseconds.
inline constexpr uint32_t fatalSocketPauseMs = 10000;
// The process's exit code after a fatal socket failure.
inline constexpr int fatalSocketExitCode = 1;

// What a fatal failure does. REQUIRES: it does not return (it ends the process or throws).
using fatalSocketHandler = void (*)(const myException& failure);

// Installs a handler and returns the one it replaces; null brings back the default ending.
fatalSocketHandler setFatalSocketHandler(fatalSocketHandler handler);

// Ends the process through the installed handler: by default the failure reports itself, the
// thread sleeps ten seconds and the process exits with code 1.
[[noreturn]] void failFatally(const myException& failure);
