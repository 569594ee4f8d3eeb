// The element rows of the lists of plain values: the list of cell values that the controller
// fills with the net's output predictions, and the float lists that hold the values of an
// energy level.
#pragma once

#include "linked_list/element_traits.h"
#include "math/cell_value.h"
#include "math/type_array.h"

// A slot taken into use holds the empty value {0, FLT_MIN}; popping releases nothing.
template <>
struct linked_list::element_traits<ai::cell_value>
    : linked_list::plain_value_traits<ai::cell_value, 510> {};

// A slot taken into use holds 0.0; popping releases nothing.
template <>
struct linked_list::element_traits<type_array::NT_W<float>> {
    static constexpr int capacity = 1021;
    static void init(type_array::NT_W<float>& slot) { slot.value = 0.0f; }
    static void destroy(type_array::NT_W<float>&) {}
};
