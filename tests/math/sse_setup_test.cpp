#include "math/sse_setup.h"

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cfloat>
#include <thread>

namespace {

constexpr uint32_t both_bits = mxcsr_flush_to_zero | mxcsr_denormals_are_zero;
constexpr uint32_t edx_sse = 1u << 25;
constexpr uint32_t edx_sse2 = 1u << 26;
// EBX words of CPUID leaf 0: the one that, with family 15 model 0 below stepping 7, keeps
// denormals-are-zero off (bytes 47 65 6E 75), and another one (bytes 41 75 74 68).
constexpr uint32_t id_without_daz = 0x756E6547u;
constexpr uint32_t id_other = 0x68747541u;
constexpr uint32_t round_toward_zero = 0x6000u;

platform::cpuid_words injected_leaf0;
platform::cpuid_words injected_leaf1;

platform::cpuid_words injected_cpuid(uint32_t leaf) {
    return leaf == 0 ? injected_leaf0 : injected_leaf1;
}

// Every test leaves the thread's control register as it found it.
class SseSetupTest : public testing::Test {
  protected:
    void SetUp() override { saved_ = _mm_getcsr(); }
    void TearDown() override { _mm_setcsr(saved_); }

    uint32_t saved_ = 0;
};

TEST_F(SseSetupTest, DecisionTableOnInjectedCpuidWords) {
    struct {
        const char* name;
        uint32_t identification;
        uint32_t signature;
        uint32_t features;
        bool result;
        uint32_t bits_set;
    } const cases[] = {
        {"no SSE", id_without_daz, 0x000006F6u, 0, false, 0},
        {"SSE2 bit without SSE", id_without_daz, 0x000006F6u, edx_sse2, false, 0},
        {"SSE without SSE2", id_without_daz, 0x000006F6u, edx_sse, true, mxcsr_flush_to_zero},
        {"family 6 with SSE2", id_without_daz, 0x000006F6u, edx_sse | edx_sse2, true, both_bits},
        {"family 15 model 0, stepping 0", id_without_daz, 0x00000F00u, edx_sse | edx_sse2, true,
         mxcsr_flush_to_zero},
        {"family 15 model 0, stepping 6", id_without_daz, 0x00000F06u, edx_sse | edx_sse2, true,
         mxcsr_flush_to_zero},
        {"family 15 model 0, stepping 7", id_without_daz, 0x00000F07u, edx_sse | edx_sse2, true,
         both_bits},
        {"family 15 model 1", id_without_daz, 0x00000F12u, edx_sse | edx_sse2, true, both_bits},
        {"family 15 with extended family 1", id_without_daz, 0x00100F00u, edx_sse | edx_sse2, true,
         both_bits},
        {"another identification, family 15 model 0", id_other, 0x00000F00u, edx_sse | edx_sse2,
         true, both_bits},
    };
    const uint32_t start = 0x1F80u | round_toward_zero;  // masks, and a non-default rounding
    for (const auto& c : cases) {
        injected_leaf0 = platform::cpuid_words{0x16, c.identification, 0, 0};
        injected_leaf1 = platform::cpuid_words{c.signature, 0, 0, c.features};
        _mm_setcsr(start);
        EXPECT_EQ(setup_sse_flags_with(injected_cpuid), c.result) << c.name;
        // Only the two bits may change; rounding and masks are kept.
        EXPECT_EQ(_mm_getcsr(), start | c.bits_set) << c.name;
    }
}

TEST_F(SseSetupTest, ChangesOnlyTheCallingThreadsMode) {
    _mm_setcsr(_mm_getcsr() & ~both_bits);
    const uint32_t before = _mm_getcsr();

    bool result = false;
    uint32_t in_thread = 0;
    float half_of_flt_min = -1.0f;
    std::thread worker([&] {
        result = setup_sse_flags();
        in_thread = _mm_getcsr();
        volatile float smallest = FLT_MIN;
        half_of_flt_min = smallest * 0.5f;
    });
    worker.join();

    EXPECT_TRUE(result);  // every x86-64 processor has SSE and SSE2
    EXPECT_EQ(in_thread & both_bits, both_bits);
    EXPECT_EQ(half_of_flt_min, 0.0f);  // the denormal result was flushed
    EXPECT_EQ(_mm_getcsr(), before);

    volatile float smallest = FLT_MIN;
    EXPECT_GT(smallest * 0.5f, 0.0f);  // this thread still computes denormals
}

}  // namespace
