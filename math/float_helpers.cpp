#include "math/float_helpers.h"

#include "math/random15.h"

namespace {

// 2^-15: turns a 15-bit random value into a fraction of the range below 1.
constexpr float random_scale = 3.0517578e-05f;
static_assert(random_scale == 1.0f / 32768.0f);

}  // namespace

float random_in_range(float a, float b) {
    const float r = static_cast<float>(random15());
    return r * random_scale * (b - a) + a;
}

float linear_map(float a, float b, float c, float d, float e) {
    const float target_width = c - b;
    const float offset = a - d;
    const float source_width = e - d;
    return target_width * offset / source_width + b;
}
