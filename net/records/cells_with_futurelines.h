// The input cells (pipeline 1) and the operant cells (pipeline 13): the list elements of the
// net's input and operant roots. Each is `pipelines::elem_with_index_pct` CS<p,2> over the cell
// record `ai::operant_cell_with_futurelines` CS<p,2,1,1>, whose fields are held records of the
// levels below it, followed by the index word.
//
// The input cell, fields in order:
// 1. `trial_input` (level 3): the cell's own value. The annealing's trial setters write it only
//    in input energy mode 1; in mode 2, the one compiled in, they write the inner input's
//    `trial_value` and `trial_input` stays empty;
// 2. the inner input (level 4, pipeline 2, held through the bridges, inner_input.h): `input`,
//    `previous_input`, `input_classifier`, `trial_value`, `energy_levels`;
// 3. `input_difference` and `previous_input_difference` (level 5): the input minus the own
//    value, written with the own value;
// 4. the echoline container (level 6): the futureline list and the value ring;
// 5. the index word, the cell's position in the list of input cells.
//
// The operant cell, fields in order: `value` (level 3); `reference` and `previous_reference`
// (level 4); `difference` (the reference minus the value) and `previous_difference` (level 5);
// the echoline container; the index word.
//
// Constructed: every cell value and prototype empty, every list header empty, the index word
// -1. Empty (`init`, run when a root list takes the slot into use): every cell value re-armed,
// the inner input's classifier spread with its echoline structure built and its table
// constructed, four futureline elements numbered 0 to 3 and a ring of 33 empty cells with write
// position -1. The index word is written by resize_indexed only.
//
// Resets: `advance` (the end of every step) moves the current values into the previous ones,
// re-arms the current ones and advances the futureline elements and the inner input; the value
// ring is kept. `clear_states` (the clearing of the cell states) empties the value ring, the
// futureline elements' values and, in an input cell, the inner input's echoline memory; every
// own value and the energy-level table are kept.
//
// Ownership: a cell owns its nested lists; `destroy` releases them all and keeps the values. A
// cell cannot be copied (a copy would share its lists' items).
// Thread safety: none of its own. The net's resizes and releases run under the net's lock; the
// step passes and the controller's transfers read and write the cells without it.
#pragma once

#include <cstdint>

#include "math/cell_value.h"
#include "net/records/futureline_records.h"
#include "net/records/inner_input.h"
#include "net/records/pipeline_levels.h"
#include "net/records/record_declarations.h"
#include "net/records/record_statistics.h"
#include "net/records/value_records.h"

// How the annealing forms the energy terms of the input cells, and where its trial inputs go:
// in mode 1 into the input cells' `trial_input` (with the difference to the input), in every
// other mode only into the inner inputs' `trial_value`. Compiled in; nothing changes it.
inline constexpr int32_t input_energy_mode = 2;

namespace ai {

template <class S>
struct operant_cell_with_futurelines<S, 0> {};

QUINDEL_DEFINE_STAGE_WRAPPER(operant_cell_with_futurelines);

// The input cell without its index word.
template <class S>
requires(S::pipeline ==
         pipelines::pipeline_id::input_cells) struct operant_cell_with_futurelines<S, 1>
    : operant_cell_with_futurelines__PW<S> {
    type_array::T_PB<base_cell_ct<pipelines::own_value_cs<pipelines::pipeline_id::input_cells>>>
        own;
    type_array::T_PB<pipelines::container_bridge<pipelines::classical_input_bridge_cs>>
        classical_input;
    type_array::T_PB<cell_with_value_diff_calc_ct<pipelines::input_difference_cs>> difference_pair;
    type_array::T_PB<pipelines::futureline_structure<1>> echoline_container;

    operant_cell_with_futurelines() = default;
    operant_cell_with_futurelines(const operant_cell_with_futurelines&) = delete;
    operant_cell_with_futurelines& operator=(const operant_cell_with_futurelines&) = delete;

    // --- fields by their names ---
    cell_value& trial_input() { return own.value; }
    pipelines::annealable_input& inner() { return classical_input.inner(); }
    cell_value& input() { return inner().input(); }
    cell_value& previous_input() { return inner().previous_input(); }
    pipelines::input_classifier<2>& input_classifier() { return inner().input_classifier; }
    cell_value& trial_value() { return inner().trial_value; }
    operant_input_energy_levels_struct& energy_levels() { return inner().energy_levels; }
    cell_value& input_difference() { return difference_pair.value; }
    cell_value& previous_input_difference() { return difference_pair.previous_value; }

    // The empty state, in field order (see above). REQUIRES: no nested list owns items (a fresh
    // slot, or one whose destroy hook has run). Throws std::bad_alloc when an item cannot be
    // allocated.
    void init() {
        rearm(own.value);
        inner().init();
        difference_pair.init();
        echoline_container.init();
        pipelines::count(pipelines::statistics.values_constructed_counter, 3);
    }

    // Releases, in this order, the inner input's energy levels, its classifier's echoline lists,
    // the value ring and the futureline list (each element's pointer list first). The values
    // and the index word stay.
    void destroy() {
        pipelines::count(pipelines::statistics.values_destroyed_counter);
        inner().destroy();
        pipelines::count(pipelines::statistics.values_destroyed_counter, 2);
        echoline_container.destroy();
    }

    // The advance at the end of a step: own value re-armed; the inner input advanced (input into
    // previous input, classifier state word 0); the difference moved into the previous
    // difference and re-armed; every futureline element advanced.
    void advance() {
        rearm(own.value);
        inner().advance();
        difference_pair.advance();
        echoline_container.advance();
    }

    // The clearing of the cell states: the value ring and the futureline elements' values, then
    // the inner input's echoline memory.
    void clear_states() {
        echoline_container.clear();
        inner().input_classifier.clear_echolines();
    }
};

// The operant cell without its index word.
template <class S>
requires(S::pipeline ==
         pipelines::pipeline_id::operant_cells) struct operant_cell_with_futurelines<S, 1>
    : operant_cell_with_futurelines__PW<S> {
    type_array::T_PB<base_cell_ct<pipelines::own_value_cs<pipelines::pipeline_id::operant_cells>>>
        own;
    type_array::T_PB<cell_with_value_diff_calc_ct<pipelines::operant_reference_cs>> reference_pair;
    type_array::T_PB<cell_with_value_diff_calc_ct<pipelines::operant_difference_cs>>
        difference_pair;
    type_array::T_PB<pipelines::futureline_structure<13>> echoline_container;

    operant_cell_with_futurelines() = default;
    operant_cell_with_futurelines(const operant_cell_with_futurelines&) = delete;
    operant_cell_with_futurelines& operator=(const operant_cell_with_futurelines&) = delete;

    // --- fields by their names ---
    cell_value& value() { return own.value; }
    cell_value& reference() { return reference_pair.value; }
    cell_value& previous_reference() { return reference_pair.previous_value; }
    cell_value& difference() { return difference_pair.value; }
    cell_value& previous_difference() { return difference_pair.previous_value; }

    // The empty state: the five cell values re-armed, then the futureline structure built.
    // REQUIRES: no nested list owns items. Throws std::bad_alloc when an item cannot be
    // allocated.
    void init() {
        rearm(own.value);
        reference_pair.init();
        difference_pair.init();
        echoline_container.init();
        pipelines::count(pipelines::statistics.values_constructed_counter, 3);
    }

    // Releases the value ring, then the futureline list; the values and the index word stay.
    void destroy() {
        pipelines::count(pipelines::statistics.values_destroyed_counter, 3);
        echoline_container.destroy();
    }

    // The advance at the end of a step: own value re-armed, the reference and the difference
    // moved into their previous values and re-armed, every futureline element advanced.
    void advance() {
        rearm(own.value);
        reference_pair.advance();
        difference_pair.advance();
        echoline_container.advance();
    }

    // The clearing of the cell states: the value ring, then the futureline elements' values.
    void clear_states() { echoline_container.clear(); }
};

}  // namespace ai

namespace pipelines {

// The input cells: 8 per segment (a 4096-byte budget over 480 bytes).
template <>
struct indexed_level<pipeline_id::input_cells, root_cell_level> {
    using record =
        ai::operant_cell_with_futurelines<cell_with_futurelines_cs<pipeline_id::input_cells>>;
    static constexpr int capacity = 8;
};

// The operant cells: 46 per segment (a 4096-byte budget over 88 bytes).
template <>
struct indexed_level<pipeline_id::operant_cells, root_cell_level> {
    using record =
        ai::operant_cell_with_futurelines<cell_with_futurelines_cs<pipeline_id::operant_cells>>;
    static constexpr int capacity = 46;
};

}  // namespace pipelines
