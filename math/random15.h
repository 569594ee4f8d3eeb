// The 15-bit random generator of the net's helpers.
//
// A linear congruential generator: state := state × 214013 + 2531011 (mod 2^32), value
// (state >> 16) & 0x7FFF, so every value is 0..32767.
// Thread safety: each thread has its own state, which starts at 1 until the thread seeds it;
// threads never share a sequence.
#pragma once

#include <cstdint>

// The largest value random15 gives.
inline constexpr int32_t random15_max = 32767;

// Sets the calling thread's generator state.
void seed_random15(uint32_t seed);

// The calling thread's next value, 0..32767.
int32_t random15();

// The calling thread's generator as a source of draws: the default of the code that takes its
// random draws from an injected source (a test hands in a scripted one).
struct thread_random15 {
    int32_t operator()() const { return random15(); }
};
