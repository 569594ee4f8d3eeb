// Test fixture of the net object: a net built on the test's thread and sized to the counts a
// test asks for, released at the end; the thread's floating-point mode, which the net's
// construction changes, is put back afterwards.
#pragma once

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <bit>
#include <cstdint>
#include <memory>

#include "math/cell_value.h"
#include "net/net_object.h"

namespace net_test {

class NetFixture : public testing::Test {
  protected:
    void SetUp() override { saved_mode_ = _mm_getcsr(); }
    void TearDown() override {
        net.reset();
        _mm_setcsr(saved_mode_);
    }

    // A new net (in place of the fixture's net, if any) with the given numbers of inputs and
    // outputs, and one operant unless told otherwise.
    ai::operant_net& build(int32_t inputs, int32_t outputs, bool with_operant = true) {
        net.reset();
        net = std::make_unique<ai::operant_net>();
        net->set_input_count(inputs);
        net->set_output_count(outputs);
        if (with_operant) {
            net->set_operant_count();
        }
        return *net;
    }

    pipelines::input_cell& input(int32_t k) { return *inputs_pipeline->at(k); }
    pipelines::output_cell& output(int32_t k) { return *outputs_pipeline->at(k); }
    pipelines::operant_cell& operant(int32_t k) { return *operants_pipeline->at(k); }

    std::unique_ptr<ai::operant_net> net;

  private:
    uint32_t saved_mode_ = 0;
};

inline uint32_t bits(float f) {
    return std::bit_cast<uint32_t>(f);
}

// Two cell values compared bit for bit (so that -0.0 and 0.0, or two NaNs, are told apart).
inline void expect_same(const ai::cell_value& actual, const ai::cell_value& expected,
                        const char* what) {
    EXPECT_EQ(bits(actual.sum), bits(expected.sum)) << what << ": sum " << actual.sum;
    EXPECT_EQ(bits(actual.weight), bits(expected.weight)) << what << ": weight " << actual.weight;
}

// The empty value.
inline constexpr ai::cell_value empty{};

}  // namespace net_test
