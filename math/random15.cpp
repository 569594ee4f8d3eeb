/*
 * Each draw advances the calling thread's congruential state and returns its bits 16 to 30;
 * seeding overwrites that state.
 */
#include "math/random15.h"

namespace {

constexpr uint32_t multiplier = 214013u;
constexpr uint32_t increment = 2531011u;

thread_local uint32_t generator_state = 1u;

}  // namespace

void seed_random15(uint32_t seed) {
    generator_state = seed;
}

int32_t random15() {
    generator_state = generator_state * multiplier + increment;
    return static_cast<int32_t>((generator_state >> 16) & 0x7FFFu);
}
