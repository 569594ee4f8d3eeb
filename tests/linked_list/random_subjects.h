// The element types that the randomized list test runs on, with what the test needs to know of
// each: the empty state its init gives, how to make a distinct value, and its recorded hooks.
#pragma once

#include <xmmintrin.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "linked_list/value_element_traits.h"
#include "test_elements.h"

namespace list_test {

// Only the specializations below are defined, so running the randomized test on any other element
// type fails to compile. Each one gives the empty value a new slot is expected to hold, a way to
// make a value from a random number, and access to the recorded hooks.
template <class T>
struct random_subject;

template <>
struct random_subject<hooked_value> {
    // The randomized test caps a list at max_items full items, so this value times the capacity is
    // the largest size it builds.
    static constexpr int max_items = 20;
    static constexpr bool records_hooks = true;
    static hooked_value empty() {
        hooked_value v;
        v.value = 0;
        v.state = hooked_value::in_use;
        return v;
    }
    static hooked_value make(uint32_t r) {
        hooked_value v;
        // The remainder plus one lies in 1..1000000, so a pushed value never equals the 0 of the
        // empty state. For example, r = 2999999 gives 999999 + 1 = 1000000.
        v.value = static_cast<int32_t>(r % 1000000u) + 1;
        v.state = hooked_value::in_use;
        return v;
    }
    static int32_t key(const hooked_value& v) { return v.value; }
    static void reset_hooks(std::size_t expected_destroys) {
        hooked_value_hooks.reset();
        // Reserving up front lets the destroy log take every expected entry without growing while
        // the test runs.
        hooked_value_hooks.destroyed_values.reserve(expected_destroys);
    }
    static int64_t inits() { return hooked_value_hooks.inits; }
    static const std::vector<int32_t>& destroyed() { return hooked_value_hooks.destroyed_values; }
};

template <>
struct random_subject<sse_block> {
    static constexpr int max_items = 4;
    static constexpr bool records_hooks = false;
    static sse_block empty() {
        sse_block v;
        v.lanes[0] = _mm_setzero_ps();
        v.lanes[1] = _mm_setzero_ps();
        return v;
    }
    static sse_block make(uint32_t r) {
        sse_block v;
        // _mm_set_ps puts its last argument in lane 0, so lane 0 holds the low 16 bits of r and
        // the other lanes hold 3, 2 and 1. The second vector carries the high 16 bits in all four
        // lanes.
        v.lanes[0] = _mm_set_ps(1.0f, 2.0f, 3.0f, static_cast<float>(r % 65536u));
        v.lanes[1] = _mm_set1_ps(static_cast<float>(r >> 16));
        return v;
    }
    static int32_t key(const sse_block&) { return 0; }
    static void reset_hooks(std::size_t) {}
    static int64_t inits() { return 0; }
    // A function-local static keeps the returned reference valid after the call.
    static const std::vector<int32_t>& destroyed() {
        static const std::vector<int32_t> none;
        return none;
    }
};

template <>
struct random_subject<ai::cell_value> {
    static constexpr int max_items = 4;
    static constexpr bool records_hooks = false;
    static ai::cell_value empty() { return ai::cell_value(); }
    static ai::cell_value make(uint32_t r) {
        // The sum lies in -50000..49999 and the weight in 1..256, taken from the top byte. For
        // example, r = 7 gives sum -49993 and weight 1.
        return ai::cell_value(static_cast<float>(r % 100000u) - 50000.0f,
                              1.0f + static_cast<float>(r >> 24));
    }
    static int32_t key(const ai::cell_value&) { return 0; }
    static void reset_hooks(std::size_t) {}
    static int64_t inits() { return 0; }
    static const std::vector<int32_t>& destroyed() {
        static const std::vector<int32_t> none;
        return none;
    }
};

}  // namespace list_test
