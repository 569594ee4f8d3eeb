// The floating-point set-up of the thread that builds the net.
//
// The net computes with SSE single floats and wants denormal numbers out of its way: where the
// processor has them, flush-to-zero (results that would be denormal become zero) and
// denormals-are-zero (denormal operands read as zero) are switched on. The SSE control register
// is per thread, so the set-up affects only the calling thread; every other bit of the register
// (rounding, exception masks) is kept.
//
// Thread safety: acts on the calling thread's own register only.
#pragma once

#include <cstdint>

#include "platform/processor.h"

// The SSE control register bits that the set-up switches on.
inline constexpr uint32_t mxcsr_flush_to_zero = 0x8000;
inline constexpr uint32_t mxcsr_denormals_are_zero = 0x0040;

// The SSE control register's six exception mask bits (invalid, denormal, divide-by-zero,
// overflow, underflow, precision; all set: every exception masked) and its two rounding-control
// bits (both clear: round to nearest).
inline constexpr uint32_t mxcsr_exception_masks = 0x1F80;
inline constexpr uint32_t mxcsr_rounding_control = 0x6000;

// Switches on flush-to-zero when the processor has SSE, and denormals-are-zero when it has SSE2
// unless its identification marks a control register without that bit: the EBX word of CPUID
// leaf 0 is 0x756E6547 (the bytes 47 65 6E 75) and the leaf 1 signature shows family 15,
// extended family 0, model 0 and a stepping below 7. Returns whether the processor has SSE.
bool setup_sse_flags();

// The same decision on the CPUID words that `query` gives (leaves 0 and 1).
bool setup_sse_flags_with(platform::cpuid_words (*query)(uint32_t leaf));
