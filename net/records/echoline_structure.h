// The echoline structure of an input classifier (`ai::operant_delay_echoline_class`, CS<3,6> in
// every output cell, CS<2,4> in every input cell's inner input): the lines in which the
// classifier's past class vectors are kept and the ring of its recent class vectors.
//
// Fields in order:
// 1. the lines (`ai::operant_echoline_outputcells`): the state word `outputcells_state` (0 in
//    the empty state and after every advance), the four output lines, the operant output line,
//    and the four operant lines of operant line cells;
// 2. the class-vector ring.
//
// The operant line cell (`ai::operant_echoline_outputcell`), fields in order: its lane vector
// (4 or 8 floats), its splitter (CS<3,16>, whose two sides are the cell's association lines, or
// CS<2,14>, which has none) and its index word, its position in its operant line.
//
// Constructed: every line and ring header empty, the splitter's lists empty, an operant line
// cell's index word -1; the state word, the write position and the vectors zero bytes. Empty
// (`init`): four output lines and an operant output line of 4 cells, four operant lines of 4
// cells numbered 0 to 3, state word 0, a ring of 33 zero vectors with write position -1.
// Resets keep every length: the clear empties the ring and zeroes every line's vectors, the
// advance sets the state word to 0.
//
// Ownership: the structure owns every item of its lines and ring, and an operant line cell of an
// output cell owns its association lines; neither can be copied. The input classifier's destroy
// hook releases the structure.
// Thread safety: none of its own; the net's passes and its resizes serialise access.
#pragma once

#include <cstdint>
#include <type_traits>

#include "math/type_array.h"
#include "net/records/counted_list_operations.h"
#include "net/records/echoline_cells.h"
#include "net/records/echoline_lists.h"
#include "net/records/futureline_records.h"
#include "net/records/pipeline_levels.h"
#include "net/records/record_declarations.h"
#include "net/records/record_statistics.h"
#include "net/records/record_walks.h"
#include "net/records/splitters.h"

namespace ai {

// --- the operant line cell ---

// The splitter of an operant line cell.
template <class S>
struct cell_with_assoc_line_ct<S, 0> : general_echoline_outputcell__PW<pipelines::stage_t<S, 4>> {};

QUINDEL_DEFINE_STAGE_WRAPPER(cell_with_assoc_line_ct);

template <class S>
struct cell_with_assoc_line_ct<S, 1> : cell_with_assoc_line_ct__PW<S> {
    using splitter_type =
        std::conditional_t<S::pipeline == pipelines::pipeline_id::output_cells,
                           pipelines::output_line_splitter, pipelines::input_line_splitter>;

    splitter_type splitter;
};

// The index word.
template <class S>
struct general_echoline_outputcell_with_assoc_line<S, 0>
    : cell_with_assoc_line_ct<pipelines::stage_t<S, 2>> {
    int32_t index = -1;
};

QUINDEL_DEFINE_STAGE_WRAPPER(general_echoline_outputcell_with_assoc_line);

// A cell of an operant line (CS<2,13>, CS<3,15>).
template <class S>
struct operant_echoline_outputcell<S, 1>
    : general_echoline_outputcell_with_assoc_line__PW<pipelines::stage_t<S, 1>> {
    // Cells per segment: a 4096-byte budget over 64 bytes (8 lanes) or 80 bytes (4 lanes and the
    // association lines).
    static constexpr int segment_capacity =
        S::pipeline == pipelines::pipeline_id::output_cells ? 51 : 63;

    // Lane vector 0.0 and, in an output cell, both association lines initialised empty. The
    // index word is written by resize_indexed.
    void init() {
        clear_payload(this->value);
        this->splitter.init_lists();
        pipelines::count(pipelines::statistics.values_constructed_counter);
    }

    // Releases the association lines (in an output cell); the lane vector and index word stay.
    void destroy() {
        this->splitter.free_lists();
        pipelines::count(pipelines::statistics.values_destroyed_counter);
    }
};

// --- the lines ---

// The state word of the lines, an enumeration held in a signed 32-bit word: the line mode, which
// records where the four operant lines last took their class vectors from (the four output lines,
// or the operant output line). 0 after the init and after every advance.
enum class outputcells_state_t : int32_t {
    initial = 0,
    from_output_lines = 1,         // operant line k holds output line k's vectors
    from_operant_output_line = 2,  // every operant line holds the operant output line's vectors
};

template <class S>
struct operant_echoline_outputcells<S, 0> {};

QUINDEL_DEFINE_STAGE_WRAPPER(operant_echoline_outputcells);

template <class S>
struct operant_echoline_outputcells<S, 1> : operant_echoline_outputcells__PW<S> {
    outputcells_state_t outputcells_state = outputcells_state_t::initial;
    type_array::T_A<4, pipelines::output_line<S::pipeline>> output_lines;
    pipelines::operant_output_line<S::pipeline> operant_output_line;
    type_array::T_A<4, pipelines::operant_line<S::pipeline>> operant_lines;
};

// --- the structure ---

template <class S>
struct operant_delay_echoline_class<S, 1> : delay_echoline_class__PW<pipelines::stage_t<S, 1>> {
    operant_echoline_outputcells<pipelines::echoline_lines_cs<S::pipeline>> lines;
    pipelines::class_ring<S::pipeline> ring;

    // Builds the structure, in this order: the ring's header emptied with write position -1;
    // output lines 0 to 3 emptied and grown to 4 cells; the operant output line emptied and grown
    // to 4 cells; operant lines 0 to 3 emptied and grown to 4 cells numbered 0 to 3; state word
    // 0; the ring grown to 33 zero vectors. REQUIRES: no list owns items (a fresh slot, or one
    // whose destroy hook has run). Throws std::bad_alloc when an item cannot be allocated.
    void init() {
        linked_list::init_counted(ring);
        ring.write_position = -1;
        for (auto& line : lines.output_lines.data) {
            linked_list::init_counted(line);
            linked_list::resize_counted(line, echoline_line_length);
        }
        linked_list::init_counted(lines.operant_output_line);
        linked_list::resize_counted(lines.operant_output_line, echoline_line_length);
        linked_list::resize_counted(lines.operant_output_line, echoline_line_length);
        for (auto& line : lines.operant_lines.data) {
            linked_list::init_counted(line);
            linked_list::resize_indexed(line, echoline_line_length);
        }
        lines.outputcells_state = outputcells_state_t::initial;
        linked_list::resize_counted(ring, echoline_ring_length);
    }

    // The echoline clear: the ring cleared (write position -1, zero vectors), then every cell's
    // vector zeroed in output lines 0 to 3, the operant output line and operant lines 0 to 3. An
    // operant line cell keeps its index word and its association lines with their classifiers;
    // the state word is kept.
    void clear() {
        ring.reset();
        const auto zero = [](auto& cell) { clear_payload(cell.value); };
        for (auto& line : lines.output_lines.data) {
            linked_list::for_each_element(line, zero);
        }
        linked_list::for_each_element(lines.operant_output_line, zero);
        for (auto& line : lines.operant_lines.data) {
            linked_list::for_each_element(line, zero);
        }
    }

    // The echoline advance: the state word becomes 0; no cell, write position or line changes.
    void advance() { lines.outputcells_state = outputcells_state_t::initial; }

    // Empties, in this order, the ring, output lines 0 to 3, the operant output line and operant
    // lines 0 to 3 (each operant line cell's association lines first), freeing every item. The
    // state word and the write position stay.
    void release_lists() {
        linked_list::clear_counted(ring);
        for (auto& line : lines.output_lines.data) {
            linked_list::clear_counted(line);
        }
        linked_list::clear_counted(lines.operant_output_line);
        for (auto& line : lines.operant_lines.data) {
            linked_list::clear_counted(line);
        }
    }
};

}  // namespace ai
