// The statistics that building, resizing and releasing the net's records keep: how many cell
// values, lists, splitter lists, echoline structures and classifiers were initialised and
// released. Nothing in the net reads them; they exist to be looked at in a debugger.
//
// Every counter is an unsigned 32-bit count that wraps around modulo 2^32, so a long-running net
// can never overflow one into undefined behaviour.
//
// Thread safety: relaxed atomic increments; any thread may count. The values of different
// counters are not consistent with each other at any moment.
#pragma once

#include <atomic>
#include <cstdint>

namespace pipelines {

struct record_statistics {
    std::atomic<uint32_t> values_constructed_counter{0};
    std::atomic<uint32_t> values_destroyed_counter{0};
    std::atomic<uint32_t> elements_added{0};    // by the counted resizes
    std::atomic<uint32_t> elements_removed{0};  // by the counted resizes
    std::atomic<uint32_t> lists_initialised{0};
    std::atomic<uint32_t> lists_cleared{0};
    std::atomic<uint32_t> splitter_lists_initialised{0};
    std::atomic<uint32_t> splitter_lists_cleared{0};
    std::atomic<uint32_t> splitter_classifiers_released{0};  // classifiers found at release
    std::atomic<uint32_t> echoline_structures_built{0};
    std::atomic<uint32_t> echoline_structures_destroyed{0};
    std::atomic<uint32_t> classifiers_constructed{0};
    std::atomic<uint32_t> classifiers_destroyed{0};
};

// The counters of the process.
extern record_statistics statistics;

// Adds n to a counter (modulo 2^32).
inline void count(std::atomic<uint32_t>& counter, uint32_t n = 1) {
    counter.fetch_add(n, std::memory_order_relaxed);
}

}  // namespace pipelines
