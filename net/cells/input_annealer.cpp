// The input annealer's range globals and acceptance rule.
#include "net/cells/input_annealer.h"

namespace ai {

float search_range_low = 0.0f;
float search_range_high = 0.0f;

float metropolis_acceptance(float current, float candidate, float T) {
    if (current >= candidate) {
        return 1.0f;
    }
    return ai::exp((current - candidate) / T);
}

float annealing_temperature(float x) {
    return ai::exp(-x);
}

}  // namespace ai
