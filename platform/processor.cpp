/*
 * Wraps __get_cpuid_count and gives zeroed words when the leaf is above the processor's highest.
 */
#include "platform/processor.h"

#include <cpuid.h>

namespace platform {

cpuid_words query_cpuid(uint32_t leaf) {
    cpuid_words words;
    if (__get_cpuid_count(leaf, 0, &words.eax, &words.ebx, &words.ecx, &words.edx) == 0) {
        return cpuid_words{};
    }
    return words;
}

}  // namespace platform
