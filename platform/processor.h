// The processor's identification.
//
// The net's floating-point set-up asks the processor which SSE extensions it has before it
// changes the SSE control register. Thread safety: pure query, callable from any thread.
#pragma once

#include <cstdint>

namespace platform {

// The four result registers of one CPUID leaf.
struct cpuid_words {
    uint32_t eax = 0;
    uint32_t ebx = 0;
    uint32_t ecx = 0;
    uint32_t edx = 0;
};

// Runs CPUID for the leaf (sub-leaf 0). A leaf beyond the processor's highest gives all zeros.
cpuid_words query_cpuid(uint32_t leaf);

}  // namespace platform
