// The root objects of the net's four pipeline structures: the lists of input cells
// (`ai::operant_io_a` CS<1,1>), output cells (`ai::operant_io_a` CS<3,1>) and operant cells
// (`ai::operant_cell_a` CS<13,1>), each a list header and nothing else, and the association-cell
// array (`ai::discriminant_assoc_cells_entry` CS<4,1>): 4 × 4 × 4 × 4 × 4 splitters in place,
// splitter (a, b, c, d, e) being the (256a + 64b + 16c + 4d + e)-th of the array.
//
// Constructed: the list roots empty; the array with all 1024 splitters constructed (both
// classifier lists of each an empty header). The splitter lists are initialised in storage order
// by init_splitter_lists and released, also in storage order, by free_splitter_lists.
//
// Ownership: a root owns its cells or splitters and, through them, every nested list; its
// destructor frees nothing, so the net empties each root before it deletes it. Roots cannot be
// copied. Thread safety: none of their own; the net builds, sizes and releases them under its
// lock, the passes walk them without it.
#pragma once

#include <type_traits>

#include "linked_list/segmented_linked_list.h"
#include "math/type_array.h"
#include "net/records/cells_with_futurelines.h"
#include "net/records/output_cells.h"
#include "net/records/pipeline_levels.h"
#include "net/records/record_declarations.h"
#include "net/records/splitters.h"

namespace ai {

// The element of a list root of pipeline P: input cells (1) or output cells (3).
template <int P>
using io_root_element = std::conditional_t<P == pipelines::pipeline_id::input_cells,
                                           pipelines::input_cell, pipelines::output_cell>;

// The list of input cells (CS<1,1>) or of output cells (CS<3,1>).
template <class S>
struct operant_io_a<S, 1>
    : linked_list::segmented_linked_list_customsize<io_root_element<S::pipeline>> {
    operant_io_a() = default;
    operant_io_a(const operant_io_a&) = delete;
    operant_io_a& operator=(const operant_io_a&) = delete;
};

// The list of operant cells (CS<13,1>).
template <class S>
struct operant_cell_a<S, 1>
    : linked_list::segmented_linked_list_customsize<pipelines::operant_cell> {
    operant_cell_a() = default;
    operant_cell_a(const operant_cell_a&) = delete;
    operant_cell_a& operator=(const operant_cell_a&) = delete;
};

template <class S>
struct discriminant_assoc_cells_entry<S, 0> {};

QUINDEL_DEFINE_STAGE_WRAPPER(discriminant_assoc_cells_entry);

// The association-cell array.
template <class S>
struct discriminant_assoc_cells_entry<S, 1> : discriminant_assoc_cells_entry__PW<S> {
    // Splitters along each of the five indices.
    static constexpr int side = 4;
    static constexpr int splitter_count = side * side * side * side * side;

    using array_type = type_array::T_A<
        side,
        type_array::T_A<
            side,
            type_array::T_A<
                side, type_array::T_A<side, type_array::T_A<side, pipelines::assoc_splitter>>>>>;

    array_type splitters;

    discriminant_assoc_cells_entry() = default;
    discriminant_assoc_cells_entry(const discriminant_assoc_cells_entry&) = delete;
    discriminant_assoc_cells_entry& operator=(const discriminant_assoc_cells_entry&) = delete;

    // Splitter (a, b, c, d, e). REQUIRES: every index is 0 to 3 (not checked).
    pipelines::assoc_splitter& at(int a, int b, int c, int d, int e) {
        return splitters[a][b][c][d][e];
    }
};

}  // namespace ai

namespace type_array {

// Initialises the classifier lists of every splitter of the array (four splitters, or an array of
// such arrays nested up to five deep) in storage order, the last index running fastest.
// REQUIRES: no splitter list owns items.
template <class X>
void init_splitter_lists(T_A<4, X>& array) {
    for (X& entry : array.data) {
        if constexpr (requires { entry.init_lists(); }) {
            entry.init_lists();
        } else {
            init_splitter_lists(entry);
        }
    }
}

// Releases the classifier lists of every splitter of the array in storage order, each
// splitter's operants side before its inputs side. The array itself stays.
template <class X>
void free_splitter_lists(T_A<4, X>& array) {
    for (X& entry : array.data) {
        if constexpr (requires { entry.free_lists(); }) {
            entry.free_lists();
        } else {
            free_splitter_lists(entry);
        }
    }
}

}  // namespace type_array
