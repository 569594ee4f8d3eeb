// Diagnostic traces of the net.
//
// A trace is a printf-style text of at most debug_trace_length characters, sent to the
// debugger output. The gate debug_trace_enabled starts false and the system never sets it, so
// the traces are off; the input annealing saves it, clears it for one search and restores it.
//
// Thread safety: debug_trace may be called from any thread. The gate is a plain flag that only
// the thread running the net writes; readers on other threads may see a stale value.
#pragma once

#include <cstddef>

// The longest trace text; a longer one is cut to this length.
inline constexpr std::size_t debug_trace_length = 256;

// Gates every diagnostic trace of the net.
extern bool debug_trace_enabled;

// Formats the text and sends it to the debugger output when debug_trace_enabled is set; does
// nothing otherwise. Callers test the gate first as well, which spares the formatting.
void debug_trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
