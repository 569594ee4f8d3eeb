#include "server/socket_failure.h"

#include <atomic>
#include <cstdlib>

#include "server/program_pause.h"

namespace {

[[noreturn]] void reportPauseAndExit(const myException& failure) {
    failure.report();
    programPause(fatalSocketPauseMs);
    std::exit(fatalSocketExitCode);
}

std::atomic<fatalSocketHandler> installedHandler{nullptr};

}  // namespace

fatalSocketHandler setFatalSocketHandler(fatalSocketHandler handler) {
    return installedHandler.exchange(handler);
}

void failFatally(const myException& failure) {
    const fatalSocketHandler handler = installedHandler.load();
    if (handler == nullptr) {
        reportPauseAndExit(failure);
    }
    handler(failure);
    // A handler that returns breaks its contract; the failure still must not go on.
    std::abort();
}
