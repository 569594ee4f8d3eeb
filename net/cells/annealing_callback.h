// The controller's answer to the net's decision, apart from the annealer, so that the net's
// object can take it without compiling the annealer's declarations.
#pragma once

#include <cstdint>
#include <functional>

namespace ai {

// The controller's answer for a candidate: called with the candidate value and the output's
// index, it returns the value that the output would actually take (the controller's dead-zone
// callback maps everything between -0.25 and 0.25 to 0.0).
using annealing_callback = std::function<float(float, int32_t)>;

}  // namespace ai
