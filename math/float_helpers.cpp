#include "math/float_helpers.h"

#include <cmath>

#include "math/random15.h"

namespace {

// 2^-15: turns a 15-bit random value into a fraction of the range below 1.
constexpr float random_scale = 3.0517578e-05f;
static_assert(random_scale == 1.0f / 32768.0f);

}  // namespace

float random_in_range(float a, float b) {
    return random_in_range(a, b, random15());
}

float random_in_range(float a, float b, int32_t r) {
    return static_cast<float>(r) * random_scale * (b - a) + a;
}

float linear_map(float a, float b, float c, float d, float e) {
    const float target_width = c - b;
    const float offset = a - d;
    const float source_width = e - d;
    return target_width * offset / source_width + b;
}

namespace ai {

float exp(float x) {
    constexpr long double log2_e = 1.442695040888963407359924681001892137L;
    if (x != x) {
        return x;
    }
    const long double t = static_cast<long double>(x) * log2_e;
    // Far outside the float range the result is already fixed; this also keeps n an int.
    if (t > 1024.0L) {
        return HUGE_VALF;
    }
    if (t < -1024.0L) {
        return 0.0f;
    }
    const long double n = nearbyintl(t);
    const long double f = t - n;
    return static_cast<float>(scalbnl(exp2l(f), static_cast<int>(n)));
}

}  // namespace ai
