#include "math/sse_setup.h"

#include <xmmintrin.h>

namespace {

constexpr uint32_t edx_sse = 1u << 25;
constexpr uint32_t edx_sse2 = 1u << 26;

// The EBX word of CPUID leaf 0 (the bytes 47 65 6E 75) that, with the signature below, marks a
// control register that does not take the denormals-are-zero bit.
constexpr uint32_t identification_without_daz = 0x756E6547u;

// Family 15, extended family 0, model 0 and a stepping below 7 in the leaf 1 signature.
bool is_family15_model0_below_stepping7(uint32_t signature) {
    const uint32_t stepping = signature & 0xFu;
    const uint32_t model = (signature >> 4) & 0xFu;
    const uint32_t family = (signature >> 8) & 0xFu;
    const uint32_t extended_family = (signature >> 20) & 0xFFu;
    return family == 0xFu && extended_family == 0 && model == 0 && stepping < 7;
}

void set_mxcsr_bits(uint32_t bits) {
    _mm_setcsr(_mm_getcsr() | bits);
}

}  // namespace

bool setup_sse_flags_with(platform::cpuid_words (*query)(uint32_t leaf)) {
    const platform::cpuid_words features = query(1);
    if ((features.edx & edx_sse) == 0) {
        return false;
    }
    set_mxcsr_bits(mxcsr_flush_to_zero);

    const platform::cpuid_words identification = query(0);
    if (identification.ebx == identification_without_daz &&
        is_family15_model0_below_stepping7(features.eax)) {
        return true;
    }
    if ((query(1).edx & edx_sse2) != 0) {
        set_mxcsr_bits(mxcsr_denormals_are_zero);
    }
    return true;
}

bool setup_sse_flags() {
    return setup_sse_flags_with(platform::query_cpuid);
}
