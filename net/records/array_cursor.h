// Cursors over the fixed arrays of the net's records (the prototypes and activation weights of a
// classifier, the lanes of a vector, the entries of a type_array::T_A): the same stepping
// interface as the list iterators, with the array's length a constant of the cursor's type, so a
// walk's end test is one signed comparison with a constant.
//
//   for (type_array::index_cursor<float, 8> c(&weights); !c.at_end(); c.advance()) {
//       use(c.get());
//   }
//
// A fixed array is never empty and never wraps. Nothing checks the index: `get` and `current`
// address the entry at any index the caller has stepped to, and `at_end` only compares.
//
// Thread safety: stack values of the thread that walks; they own nothing.
#pragma once

#include <cstdint>

#include "math/aligned_array.h"

namespace type_array {

// A cursor over N entries of T, plain or flagged: the flagged members store the end test into a
// flag that the caller owns (null when it does not want it).
template <class T, int N>
struct index_cursor {
    static_assert(N >= 1);
    static constexpr int32_t length = N;

    T* base;        // entry 0; null in a default cursor
    int32_t index;  // the current entry

    index_cursor() : base(nullptr), index(0) {}

    // Stands on entry 0. The flag, when given, receives false: a fixed array is never empty.
    explicit index_cursor(T* first, bool* at_end_flag = nullptr) : base(first), index(0) {
        if (at_end_flag != nullptr) {
            *at_end_flag = false;
        }
    }

    // On an array of exactly N entries (a T_A, or a float vector of N lanes).
    template <int A>
    explicit index_cursor(sse_vector::aligned_array<N, T, A>* array, bool* at_end_flag = nullptr)
        : index_cursor(array->data, at_end_flag) {}

    // One entry on; the flag, when given, receives the end test.
    void advance(bool* at_end_flag = nullptr) {
        ++index;
        at_end(at_end_flag);
    }

    // n entries on (back for n < 0); the flag, when given, receives the end test.
    void advance_by(int32_t n, bool* at_end_flag) {
        index += n;
        at_end(at_end_flag);
    }

    // index >= N, compared signed: an index stepped below 0 is not at the end.
    bool at_end() const { return index >= N; }

    // Stores the end test into the flag, when given.
    void at_end(bool* at_end_flag) const {
        if (at_end_flag != nullptr) {
            *at_end_flag = at_end();
        }
    }

    // The current entry's address; no test.
    T* get() const { return base + index; }

    // As get; the two tests of the list iterators' form are ignored.
    T* current(bool /*checked*/, bool /*skip_empty_test*/) const { return get(); }
};

// A cursor over N entries of T with its own end flag and a running position, the fixed-array
// form of the lists' counting iterator.
template <class T, int N>
struct index_counting_cursor {
    static_assert(N >= 1);
    static constexpr int32_t length = N;

    bool at_end_flag;
    T* base;
    int32_t index;
    int32_t reached;  // the position: the start value plus the steps taken

    // Stands on entry `start`; at the end at once when start >= N.
    index_counting_cursor(T* first, int32_t start)
        : at_end_flag(false), base(first), index(0), reached(start) {
        if (start != 0) {
            index = start;
            at_end_flag = index >= N;
        }
    }

    template <int A>
    index_counting_cursor(sse_vector::aligned_array<N, T, A>* array, int32_t start)
        : index_counting_cursor(array->data, start) {}

    void advance() {
        ++index;
        at_end_flag = index >= N;
        ++reached;
    }

    bool at_end() const { return at_end_flag; }

    // The current entry's address; no test.
    T* current() const { return base + index; }

    int32_t position() const { return reached; }
};

}  // namespace type_array
