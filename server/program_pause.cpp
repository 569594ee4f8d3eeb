/*
 * Sends every program wait through one place, so a test hook can replace the sleep.
 */
#include "server/program_pause.h"

#include "platform/wait.h"

void (*programPauseHook)(uint32_t milliseconds) = nullptr;

void programPause(uint32_t milliseconds) {
    if (programPauseHook != nullptr) {
        programPauseHook(milliseconds);
        return;
    }
    platform::sleep_ms(milliseconds);
}
