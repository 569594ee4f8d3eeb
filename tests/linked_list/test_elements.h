// Element types that the list tests store: a small record whose init and destroy hooks are
// recorded, a record of SSE vectors, a plain word without a constructor, and an element too
// large for any allocation to succeed.
#pragma once

#include <xmmintrin.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "linked_list/element_traits.h"

namespace list_test {

// A small record with a visible life: the constructor leaves it "constructed" with value -1,
// the init brings it "in use" with value 0, the destroy hook marks it "destroyed".
struct hooked_value {
    enum : int32_t { constructed = 1, in_use = 2, destroyed = 3 };
    int32_t value;
    int32_t state;
    hooked_value() : value(-1), state(constructed) {}
};

// What the hooks of hooked_value have done, in order.
struct hook_record {
    int64_t inits = 0;
    std::vector<int32_t> destroyed_values;  // the value each destroyed element held

    void reset() {
        inits = 0;
        destroyed_values.clear();
    }
};
inline hook_record hooked_value_hooks;

// Two 4-lane float vectors: alignment 16, as the net's echoline cells.
struct sse_block {
    __m128 lanes[2];
    sse_block() : lanes{_mm_set1_ps(-1.0f), _mm_set1_ps(-1.0f)} {}
};
static_assert(alignof(sse_block) == 16);

// A plain word without a constructor of its own.
struct raw_word {
    uint32_t bits;
};

// No allocation of one such element can ever succeed.
struct impossible_element {
    char bytes[std::size_t{1} << 60];
};

}  // namespace list_test

// The element rows of the test types. hooked_value has a capacity of 3 so that the tests cross
// segment boundaries after a handful of elements.
template <>
struct linked_list::element_traits<list_test::hooked_value> {
    static constexpr int capacity = 3;
    static void init(list_test::hooked_value& slot) {
        slot.value = 0;
        slot.state = list_test::hooked_value::in_use;
        ++list_test::hooked_value_hooks.inits;
    }
    static void destroy(list_test::hooked_value& slot) {
        list_test::hooked_value_hooks.destroyed_values.push_back(slot.value);
        slot.state = list_test::hooked_value::destroyed;
    }
};

template <>
struct linked_list::element_traits<list_test::sse_block> {
    static constexpr int capacity = 127;
    static void init(list_test::sse_block& slot) {
        slot.lanes[0] = _mm_setzero_ps();
        slot.lanes[1] = _mm_setzero_ps();
    }
    static void destroy(list_test::sse_block&) {}
};

template <>
struct linked_list::element_traits<list_test::raw_word>
    : linked_list::plain_value_traits<list_test::raw_word, 1021> {};

template <>
struct linked_list::element_traits<list_test::impossible_element> {
    static constexpr int capacity = 1;
    static void init(list_test::impossible_element&) {}
    static void destroy(list_test::impossible_element&) {}
};
