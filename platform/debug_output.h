// The debugger output: where the net's diagnostic traces go.
//
// On this platform the traces go to the process's standard error, one text per call, written
// at once, so that the texts of different threads do not interleave.
// Thread safety: callable from any thread.
#pragma once

namespace platform {

// Writes the zero-terminated text as it is (no line end added).
void write_debugger_output(const char* text);

}  // namespace platform
