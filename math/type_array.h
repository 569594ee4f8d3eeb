// The fixed arrays of the net's records and the float element of the float value lists.
//
// type_array::T_A<N, T> is the fixed group of N elements that a record holds: the prototype
// values of a classifier (4, 8 or 32 cell values), the four output lines of an echoline output
// record, and, nested five deep, the 4 × 4 × 4 × 4 × 4 association cells. Element i starts
// i × sizeof(T) bytes after the array's start, with no alignment beyond T's own, so the nested
// array is one flat block: the element (a, b, c, d, e) is element
// ((((a × 4 + b) × 4 + c) × 4 + d) × 4 + e) of it. Constructing the array constructs every
// element (cell values start empty); assignment copies every element; there is no arithmetic:
// the elements are worked on one at a time.
//
// type_array::NT_W<float> wraps one float as the element of the segmented float lists.
//
// Thread safety: plain values; callers synchronise access to shared arrays.
#pragma once

#include "math/aligned_array.h"

namespace type_array {

// N elements of T. The two trailing integers select nothing: they are 0 in every instance.
template <int N, class T, int Reserved1 = 0, int Reserved2 = 0>
struct T_A : sse_vector::aligned_array<N, T, 0> {};

// A holder of an element's address, as list iterators hand it out for their current element.
template <class Element>
struct NT_W_pointer {
    Element* address = nullptr;

    // The held address.
    Element* get() const { return address; }
};

// One wrapped value, the element of the segmented float lists.
template <class T>
struct NT_W {
    T value;

    // The address of the wrapped value.
    T* get() { return &value; }
    const T* get() const { return &value; }

    // Assigns the value at the given address to the element.
    NT_W& operator=(const T* source) {
        value = *source;
        return *this;
    }

    // The value at the given address times the element's value; the element is unchanged.
    T operator*(const T* factor) const { return *factor * value; }

    // A holder of this element's address.
    NT_W_pointer<NT_W> pointer() { return NT_W_pointer<NT_W>{this}; }
};

static_assert(sizeof(NT_W<float>) == 4);

}  // namespace type_array
