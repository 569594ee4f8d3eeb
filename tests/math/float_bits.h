// Test helpers: float results compared bit for bit (any NaN matches any NaN).
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <sstream>

namespace math_test {

inline constexpr float nan = std::numeric_limits<float>::quiet_NaN();
inline constexpr float infinity = std::numeric_limits<float>::infinity();

inline uint32_t bits(float value) {
    return std::bit_cast<uint32_t>(value);
}

inline std::string describe(float value) {
    std::ostringstream text;
    text << std::setprecision(9) << value << " (0x" << std::hex << std::setw(8) << std::setfill('0')
         << bits(value) << ")";
    return text.str();
}

// Equal bits, or both NaN.
inline testing::AssertionResult same_float(float actual, float expected) {
    if ((std::isnan(actual) && std::isnan(expected)) || bits(actual) == bits(expected)) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "got " << describe(actual) << ", expected " << describe(expected);
}

}  // namespace math_test
