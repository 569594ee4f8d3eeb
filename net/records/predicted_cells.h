// The predicted cells (`ai::additive_cell_to_be_predicted_ct`): the four cells of every futureline
// element of the input and operant cells (levels 11 to 14) and the output cell's own cell
// (CS<3,4>). A predicted cell holds a value and the accumulators into which the association
// cells' predictions for that value are blended during a step.
//
// Fields in order:
// - levels 11 to 13: value; prediction state; first and second l-prediction statistics.
// - level 14: value; association-cell pointer list with its owner; prediction state; first and
//   second l-prediction statistics.
// - CS<3,4>: value (the output value); previous value; flag byte; prediction state (the output
//   cell's `pending_value`); first and second l-prediction statistics.
//
// Constructed and empty alike: every cell value re-armed, both statistics' sums and counts 0.0,
// the pointer list's header empty with a null owner; CS<3,4>'s flag byte 0 after the init. The
// second statistics' count counts every contribution of the cell's life: only the init sets it.
//
// The advance at the end of a step: the value is kept when it has one, else it becomes the
// prediction state; then the prediction state and both statistics start empty again, but for the
// second statistics' count.
//
// The futureline element's cells are reached by member (first_predicted ... fourth_predicted),
// never by stride: the fourth is larger than the others.
// Thread safety: plain records; the net's passes serialise access to them.
#pragma once

#include <cstdint>
#include <type_traits>

#include "math/cell_value.h"
#include "net/records/assoc_pointer_lists.h"
#include "net/records/echoline_cells.h"
#include "net/records/pipeline_levels.h"
#include "net/records/record_declarations.h"
#include "net/records/record_statistics.h"
#include "net/records/value_records.h"

namespace ai {

// The value and the association-cell pointer list of the fourth predicted cell (level 14).
template <class S>
struct cell_with_assoc_cell_ptr<S, 0> : general_echoline_outputcell__PW<pipelines::stage_t<S, 2>> {
    pipelines::assoc_pointer_list<S::pipeline> assoc_cells;

    cell_with_assoc_cell_ptr() = default;
    cell_with_assoc_cell_ptr(const cell_with_assoc_cell_ptr&) = delete;
    cell_with_assoc_cell_ptr& operator=(const cell_with_assoc_cell_ptr&) = delete;
};

QUINDEL_DEFINE_STAGE_WRAPPER(cell_with_assoc_cell_ptr);

// The stage that a predicted cell is built on: its value (levels 11 to 13), its value and
// pointer list (level 14), or the output cell's value, previous value and flag byte (CS<3,4>).
template <class S>
using predicted_cell_base = std::conditional_t<
    S::pipeline == pipelines::pipeline_id::output_cells,
    cell_to_be_predicted__PW<pipelines::stage_t<S, 1, 0, pipelines::output_level4_classes>>,
    std::conditional_t<S::level == pipelines::fourth_predicted_cell_level,
                       cell_with_assoc_cell_ptr__PW<pipelines::stage_t<S, 1>>,
                       general_echoline_outputcell__PW<pipelines::stage_t<S, 1>>>>;

template <class S>
requires(S::pipeline !=
         pipelines::pipeline_id::output_cells) struct additive_cell_to_be_predicted_ct<S, 0>
    : predicted_cell_base<S> {
};

template <class S>
requires(S::pipeline ==
         pipelines::pipeline_id::output_cells) struct additive_cell_to_be_predicted_ct<S, 0>
    : predicted_cell_base<S> {
    uint8_t flag = 0;
};

QUINDEL_DEFINE_STAGE_WRAPPER(additive_cell_to_be_predicted_ct);

template <class S>
struct additive_cell_to_be_predicted_ct<S, 1> : additive_cell_to_be_predicted_ct__PW<S> {
    prediction_state_struct_templ<cell_value> prediction_state;
    l_prediction_state_struct_templ<cell_value, 0> first_l_prediction;
    l_prediction_state_struct_templ<cell_value, 1> second_l_prediction;

    // The empty state: the value (and CS<3,4>'s previous value) re-armed, CS<3,4>'s flag byte 0,
    // the prediction state and both statistics empty; level 14 also empties its pointer list's
    // header without freeing and clears the list's owner.
    void init() {
        rearm(this->value);
        if constexpr (S::pipeline == pipelines::pipeline_id::output_cells) {
            rearm(this->previous_value);
            this->flag = 0;
        }
        if constexpr (S::level == pipelines::fourth_predicted_cell_level) {
            this->assoc_cells.reset_header();
            this->assoc_cells.set_owner(nullptr);
        }
        prediction_state.init();
        first_l_prediction.init();
        second_l_prediction.init();
    }

    // The value when it has one (weight above FLT_MIN), else the prediction state, copied whole.
    cell_value value_with_fallback() const {
        return this->value.has_value() ? this->value : prediction_state.state;
    }

    // The advance at the end of a step: a cell that received no value during the step takes its
    // prediction (or stays empty); the prediction state and both statistics start the next step
    // empty, but for the second statistics' count. The pointer list is not touched.
    void advance() {
        this->value = value_with_fallback();
        rearm(prediction_state.state);
        first_l_prediction.advance();
        second_l_prediction.advance();
    }

    // Level 14: walks the pointer list (the association cells pointed to are not owned) and
    // empties it, freeing its items, a kept empty tail included; the owner pointer and the values
    // stay. Counts one cell value destroyed.
    void destroy() requires(S::level == pipelines::fourth_predicted_cell_level) {
        this->assoc_cells.clear();
        this->assoc_cells.pop_back(false, true);  // without elements: frees a kept empty tail
        pipelines::count(pipelines::statistics.values_destroyed_counter);
    }
};

}  // namespace ai
