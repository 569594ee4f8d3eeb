// The server program's waits on the clock: the run routine's and the console handler's polls of
// once a second, the three seconds after the server is torn down, and the ten seconds in which
// the text of a fatal socket failure can be read. Each only lets time pass; none waits for an
// event.
//
// Test seam: a test program may shorten them (the end-to-end tests do, apart from the tests of
// their real lengths). The server program leaves the seam empty and pauses for the full time.
//
// Thread safety: programPause may run on any thread; the hook is set once by main, before any
// thread starts.
#pragma once

#include <cstdint>

// Pauses the calling thread for the milliseconds, or as the hook says when one is set.
void programPause(uint32_t milliseconds);

// Called by programPause in place of the full pause when set; the server program leaves it null.
// REQUIRES: set before the server starts.
extern void (*programPauseHook)(uint32_t milliseconds);
