// The output cells (pipeline 3), `ai::operant_output_cell_with_echolines_ct` CS<3,2>: the list
// elements of the net's output root.
//
// Fields in order:
// 1. the own cell (level 4, a predicted cell): `value` (the output value), `previous_value`, a
//    flag byte, `pending_value` (its prediction state), two l-prediction statistics;
// 2. the prediction part (level 3): `prediction`, `previous_prediction`, `pending_prediction`
//    (the fallback value: it stands in for the value while that is empty, and for the
//    prediction while the prediction is empty), a flag byte;
// 3. `input_classifier`: 4 prototypes spread from 0 to 1, a 4-lane class vector and an echoline
//    structure;
// 4. `index`: the cell's position in the list of output cells;
// 5. `alternative_value`, which the output setters also write and the switched read returns;
// 6. `energy_levels`, the output's energy-level table.
// Stages: the complete class adds fields 5 and 6; its wrapper's inner form adds the index word
// on `ai::cell_with_echolines_ct` CS<3,2,2,2>, which adds the classifier on its inner form, which
// holds fields 1 and 2 on the empty stage `ai::operant_output_cell_with_echolines_ct_base`.
//
// Constructed: every cell value and prototype empty, both statistics' sums and counts 0.0, every
// list header empty, the table with no levels, the index word -1. Empty (`init`): the own cell
// and the prediction part empty with both flag bytes 0, the classifier spread with its echoline
// structure built, the alternative value re-armed, the table constructed. The index word is
// written by resize_indexed only.
//
// Resets: `advance` settles the own cell and the prediction part for the next step and sets the
// classifier's state word to 0; `clear_states` clears the classifier's echoline memory. Neither
// touches the alternative value or the table.
//
// Ownership: a cell owns its classifier's echoline lists (with the association lines of its
// operant line cells) and its table's levels; `destroy` releases them and keeps the values. A
// cell cannot be copied. Thread safety: as the other root cells (cells_with_futurelines.h).
#pragma once

#include <cstdint>

#include "math/cell_value.h"
#include "net/records/energy_levels.h"
#include "net/records/inner_input.h"
#include "net/records/input_classifiers.h"
#include "net/records/pipeline_levels.h"
#include "net/records/predicted_cells.h"
#include "net/records/record_declarations.h"
#include "net/records/record_statistics.h"
#include "net/records/value_records.h"

namespace ai {

// The stage of the output cells that adds nothing.
template <class S>
struct operant_output_cell_with_echolines_ct_base<S, 0> {};

QUINDEL_DEFINE_STAGE_WRAPPER(operant_output_cell_with_echolines_ct_base);

// The own cell and the prediction part. (The wrapper of this stage is defined with the inner
// input's stage in inner_input.h.)
template <class S>
requires(S::pipeline == pipelines::pipeline_id::output_cells) struct cell_with_echolines_ct<S, 0>
    : operant_output_cell_with_echolines_ct_base__PW<pipelines::output_cell_base_cs> {
    type_array::T_PB<pipelines::output_value> value_cell;
    type_array::T_PB<pipelines::output_prediction> prediction_cell;
};

// The input classifier.
template <class S>
requires(S::pipeline == pipelines::pipeline_id::output_cells) struct cell_with_echolines_ct<S, 1>
    : cell_with_echolines_ct__PW<S> {
    pipelines::input_classifier<pipelines::pipeline_id::output_cells> input_classifier;
};

// The index word.
template <class S>
struct operant_output_cell_with_echolines_ct<S, 0>
    : cell_with_echolines_ct<pipelines::output_echolines_cs> {
    int32_t index = -1;
};

QUINDEL_DEFINE_STAGE_WRAPPER(operant_output_cell_with_echolines_ct);

template <class S>
struct operant_output_cell_with_echolines_ct<S, 1> : operant_output_cell_with_echolines_ct__PW<S> {
    // Output cells per segment: a 4096-byte budget over 432 bytes.
    static constexpr int segment_capacity = 9;

    cell_value alternative_value;
    operant_input_energy_levels_struct energy_levels;

    operant_output_cell_with_echolines_ct() = default;
    operant_output_cell_with_echolines_ct(const operant_output_cell_with_echolines_ct&) = delete;
    operant_output_cell_with_echolines_ct& operator=(const operant_output_cell_with_echolines_ct&) =
        delete;

    // --- fields by their names ---
    cell_value& value() { return this->value_cell.value; }
    cell_value& previous_value() { return this->value_cell.previous_value; }
    cell_value& pending_value() { return this->value_cell.prediction_state.state; }
    cell_value& prediction() { return this->prediction_cell.prediction(); }
    cell_value& previous_prediction() { return this->prediction_cell.previous_prediction; }
    cell_value& pending_prediction() { return this->prediction_cell.pending_prediction; }

    // `pending_value` + `pending_prediction` component by component (sums added, weights added,
    // no division): what stands in for the value while it is empty. Two empty values give
    // {0, 2 × FLT_MIN}, which counts as a value.
    cell_value pending_sum() const {
        const cell_value& pending = this->value_cell.prediction_state.state;
        const cell_value& fallback = this->prediction_cell.pending_prediction;
        return cell_value(pending.sum + fallback.sum, pending.weight + fallback.weight);
    }

    // The current value of the cell: `value` when it has weight (above FLT_MIN), copied whole;
    // else pending_sum(). The passes and the collectors read an output cell by this rule.
    cell_value current_value() const {
        const cell_value& own = this->value_cell.value;
        return own.has_value() ? own : pending_sum();
    }

    // The value setter: the output value, the fallback value and the alternative value := v, in
    // this order.
    void set_value(const cell_value& v) {
        value() = v;
        pending_prediction() = v;
        alternative_value = v;
    }

    // The empty state (see above). REQUIRES: no nested list owns items (a fresh slot, or one
    // whose destroy hook has run). Throws std::bad_alloc when an item cannot be allocated.
    void init() {
        this->value_cell.init();
        this->prediction_cell.init();
        this->input_classifier.init();
        rearm(alternative_value);
        energy_levels.init();
        pipelines::count(pipelines::statistics.values_constructed_counter, 2);
    }

    // Releases the table's levels, then the classifier's echoline lists; the values and the index
    // word stay.
    void destroy() {
        energy_levels.release();
        this->input_classifier.destroy();
        pipelines::count(pipelines::statistics.values_destroyed_counter, 2);
    }

    // The advance at the end of a step: the own cell's predicted-cell advance (the value falls
    // back to its prediction state), then the value moves into the previous value, is re-armed
    // and the flag byte cleared; then the prediction part's advance (the prediction falls back to
    // the fallback value and moves into the previous prediction); then the classifier's state
    // word becomes 0.
    void advance() {
        auto& own = this->value_cell;
        own.advance();
        own.previous_value = own.value;
        rearm(own.value);
        own.flag = 0;
        this->prediction_cell.advance();
        this->input_classifier.advance_step();
    }

    // The clearing of the cell states: the classifier's echoline memory (its ring and the
    // vectors of all its lines; the association lines' classifiers stay).
    void clear_states() { this->input_classifier.clear_echolines(); }
};

}  // namespace ai
