// The searches of the prototype classifiers: the first maximum and the best two of a score vector.
#include "net/cells/prototype_classifiers.h"

namespace ai {

float max_with_index(const float* values, int32_t n, int32_t* index) {
    float m = values[0];
    int32_t at = 0;
    for (int32_t i = 1; i < n; ++i) {
        if (values[i] > m) {
            at = i;
        }
        m = float_max(m, values[i]);
    }
    if (index != nullptr) {
        *index = at;
    }
    return m;
}

void top_two_indexes(const sse_vector::aligned_array<8, float, 16>& values, int32_t* best,
                     int32_t* second) {
    int32_t b = 0;
    int32_t s = 1;
    if (values[1] > values[0]) {
        b = 1;
        s = 0;
    }
    for (int32_t k = 2; k < 8; ++k) {
        if (values[k] > values[b]) {
            s = b;
            b = k;
        } else if (values[k] > values[s]) {
            s = k;
        }
    }
    *best = b;
    *second = s;
}

}  // namespace ai
