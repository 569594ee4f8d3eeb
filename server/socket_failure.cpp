#include "server/socket_failure.h"

#include <atomic>
#include <cstdlib>

#include "platform/wait.h"

namespace {

[[noreturn]] void reportPauseAndExit(const myException& failure) {
    failure.report();
    platform::sleep_ms(fatal_socket_pause_ms);
    std::exit(fatal_socket_exit_code);
}

std::atomic<fatalSocketHandler> installedHandler{nullptr};

}  // namespace

fatalSocketHandler set_fatal_socket_handler(fatalSocketHandler handler) {
    return installedHandler.exchange(handler);
}

void fail_fatally(const myException& failure) {
    const fatalSocketHandler handler = installedHandler.load();
    if (handler == nullptr) {
        reportPauseAndExit(failure);
    }
    handler(failure);
    // A handler that returns breaks its contract; the failure still must not go on.
    std::abort();
}
