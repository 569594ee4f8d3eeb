// The list records of the echolines: the rings (`ai::delay_echoline_innercell_a`: a list of ring
// cells and a write position), the lines (`ai::delay_echoline_outputcell_a`,
// `ai::delay_echoline_operant_outputcell_a`: lists of line cells or of operant line cells) and
// the futureline list (`ai::operants_echoline_outputcell_a`: a list of futureline elements).
//
// Each is a list header (and, for a ring, the write position) with the stage wrappers that give
// it its identity in the net file. The list's elements follow from the level: the element of a
// list at level l is the record of level l + 1 of the same pipeline.
//
// Constructed: an empty header (and a write position of zero bytes: the owner's init or the net
// file writes it). The owners build the lists to their fixed lengths in their inits. A ring's
// reset empties its cells in place; no reset changes a list's length.
//
// Ownership: a list record owns its items and frees nothing in its destructor; the owner's
// destroy hook empties it. Copying would share the items, so the list records cannot be copied.
// Thread safety: as every segmented list: none of its own.
#pragma once

#include <cstdint>
#include <type_traits>

#include "linked_list/segmented_linked_list.h"
#include "net/records/echoline_cells.h"
#include "net/records/pipeline_composition.h"
#include "net/records/pipeline_levels.h"
#include "net/records/record_declarations.h"
#include "net/records/record_walks.h"

namespace ai {

// The fixed lengths that the owners' inits give their nested lists.
inline constexpr int32_t echoline_ring_length = 33;  // cells of a value ring or class-vector ring
inline constexpr int32_t echoline_line_length = 4;   // cells of an echoline line
inline constexpr int32_t futureline_count = 4;       // futureline elements of a cell

// --- rings ---

// The ring's list of cells.
template <class S>
struct delay_echoline_innercell_a<S, 0>
    : linked_list::segmented_linked_list_customsize<
          general_echoline_innercell<pipelines::CS<S::pipeline, S::level + 1>>> {};

QUINDEL_DEFINE_STAGE_WRAPPER(delay_echoline_innercell_a);

// A ring of past values (CS<1,7>, CS<13,7>) or past class vectors (CS<2,5>, CS<3,7>): the list of
// its cells and the index of the last written cell, -1 when nothing has been written since the
// last reset.
template <class S>
struct delay_echoline_innercell_a<S, 1> : delay_echoline_innercell_a__PW<S> {
    int32_t write_position = 0;

    delay_echoline_innercell_a() = default;
    delay_echoline_innercell_a(const delay_echoline_innercell_a&) = delete;
    delay_echoline_innercell_a& operator=(const delay_echoline_innercell_a&) = delete;

    // The ring clear: write position -1, then every cell from the head set to its empty content
    // (a cell value re-armed, a class vector 0.0 in every lane). The ring keeps its length.
    void reset() {
        write_position = -1;
        linked_list::for_each_element(*this, [](auto& cell) { clear_payload(cell.value); });
    }
};

// --- lines and the futureline list ---

// The element of a line at the given level: a futureline element in the input and operant
// cells, a line cell in pipelines 2 and 3.
template <class S>
using line_element_t =
    std::conditional_t<(S::pipeline == pipelines::pipeline_id::input_cells ||
                        S::pipeline == pipelines::pipeline_id::operant_cells),
                       pipelines::elem_with_index_pct<pipelines::CS<S::pipeline, S::level + 1>>,
                       general_echoline_outputcell<pipelines::CS<S::pipeline, S::level + 1>>>;

template <class S>
struct delay_echoline_outputcell_a<S, 0>
    : linked_list::segmented_linked_list_customsize<line_element_t<S>> {};

QUINDEL_DEFINE_STAGE_WRAPPER(delay_echoline_outputcell_a);

// An output line of an echoline structure (CS<2,8>, CS<3,10>): a list of line cells.
template <class S>
struct delay_echoline_outputcell_a<S, 1> : delay_echoline_outputcell_a__PW<S> {
    delay_echoline_outputcell_a() = default;
    delay_echoline_outputcell_a(const delay_echoline_outputcell_a&) = delete;
    delay_echoline_outputcell_a& operator=(const delay_echoline_outputcell_a&) = delete;
};

// The list of operant line cells of an operant line.
template <class S>
struct general_echoline_outputcell_with_assoc_line_a<S, 0>
    : linked_list::segmented_linked_list_customsize<
          operant_echoline_outputcell<pipelines::CS<S::pipeline, S::level + 1>>> {};

QUINDEL_DEFINE_STAGE_WRAPPER(general_echoline_outputcell_with_assoc_line_a);

// Whether a level of pipeline 2 or 3 is the operant output line (a list of line cells) rather
// than one of the four operant lines (lists of operant line cells).
template <class S>
inline constexpr bool is_operant_output_line =
    S::level == pipelines::echoline_structure_level<S::pipeline> + 6;

template <class S>
using operant_outputcell_line_base = std::conditional_t<
    is_operant_output_line<S>,
    delay_echoline_outputcell_a__PW<pipelines::operant_output_line_stage_cs<S::pipeline>>,
    general_echoline_outputcell_with_assoc_line_a__PW<pipelines::stage_t<S, 1>>>;

// The operant output line (CS<2,10>, CS<3,12>: a list of line cells) or one of the four operant
// lines (CS<2,12>, CS<3,14>: a list of operant line cells, numbered by position).
template <class S>
struct delay_echoline_operant_outputcell_a<S, 1> : operant_outputcell_line_base<S> {
    delay_echoline_operant_outputcell_a() = default;
    delay_echoline_operant_outputcell_a(const delay_echoline_operant_outputcell_a&) = delete;
    delay_echoline_operant_outputcell_a& operator=(const delay_echoline_operant_outputcell_a&) =
        delete;
};

// The futureline list of an input or operant cell (CS<1,9>, CS<13,9>): a list of futureline
// elements, numbered by position.
template <class S>
struct operants_echoline_outputcell_a<S, 1>
    : delay_echoline_outputcell_a__PW<pipelines::futureline_list_stage_cs<S::pipeline>> {
    operants_echoline_outputcell_a() = default;
    operants_echoline_outputcell_a(const operants_echoline_outputcell_a&) = delete;
    operants_echoline_outputcell_a& operator=(const operants_echoline_outputcell_a&) = delete;
};

}  // namespace ai
