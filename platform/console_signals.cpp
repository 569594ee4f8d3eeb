/*
 * Turns SIGHUP and SIGTERM into calls of one installed console handler. install_console_handler
 * keeps the handler in a file-level pointer, blocks both signals and starts a detached thread that
 * collects them with sigwait. That thread passes each signal on as an event code, so the handler
 * runs on an ordinary thread, not inside a signal handler.
 */
#include "platform/console_signals.h"

#include <pthread.h>
#include <signal.h>

#include "platform/errors.h"

namespace platform {

namespace {

console_handler installed_handler = nullptr;

sigset_t console_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGHUP);
    sigaddset(&set, SIGTERM);
    return set;
}

void* wait_for_console_events(void*) {
    const sigset_t set = console_signals();
    for (;;) {
        int signal_number = 0;
        if (sigwait(&set, &signal_number) != 0) {
            continue;
        }
        // The waited set holds only SIGHUP and SIGTERM, so any signal other than SIGHUP here is
        // SIGTERM.
        installed_handler(signal_number == SIGHUP ? console_close_event : console_shutdown_event);
    }
    return nullptr;
}

}  // namespace

bool install_console_handler(console_handler handler) {
    installed_handler = handler;
    const sigset_t set = console_signals();
    // Blocking before the thread is made lets the new thread inherit the mask. sigwait only
    // collects blocked signals; an unblocked one would take its default action instead.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const int error = pthread_create(&thread, &attributes, wait_for_console_events, nullptr);
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        // Without the thread the signals keep their default action.
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        return fail_with(error, false);
    }
    return true;
}

void ignore_broken_pipes() {
    signal(SIGPIPE, SIG_IGN);
}

}  // namespace platform
