// The inner input of every input cell (pipeline 2): `ai::simulated_annealable_input`, the cell
// into which the controller writes an input value, with its input classifier and its
// energy-level table, and the two bridges that hold it in place inside the input cell
// (`pipelines::container_bridge` CS<1,4> holding `pipelines::input_type_bridge` CS<2,1>).
//
// Fields in order: `input` (the current input; the controller writes {v, 1.0}), `previous_input`,
// `input_classifier` (8 prototypes spread from 0 to 1, an 8-lane class vector and an echoline
// structure), `trial_value` (the annealing's trial input, which its evaluation passes classify in
// place of the current input), `energy_levels` (the input's energy-level table).
// Stages: `ai::simulated_annealable_input` adds the trial value and the table; its wrapper's
// inner form adds the classifier on `ai::cell_with_echolines_ct`, which adds the previous input
// on the value stage `ai::cell_with_value_diff_calc_ct` (the input).
//
// Constructed: the three cell values and the 8 prototypes empty, every header empty, the table
// with no levels. Empty (`init`, as the input cell's init runs it): the three cell values
// re-armed, the classifier spread with its echoline structure built, the table constructed.
//
// Ownership: the cell owns its classifier's echoline lists and its table's levels; `destroy`
// releases them. It cannot be copied. Thread safety: none of its own.
#pragma once

#include "math/cell_value.h"
#include "net/records/energy_levels.h"
#include "net/records/input_classifiers.h"
#include "net/records/pipeline_levels.h"
#include "net/records/record_declarations.h"
#include "net/records/value_records.h"

namespace ai {

// The previous input, on the value stage that holds the input.
template <class S>
requires(S::pipeline == pipelines::pipeline_id::inner_input) struct cell_with_echolines_ct<S, 0>
    : cell_with_value_diff_calc_ct__PW<pipelines::inner_input_value_cs> {
    cell_value previous_value;
};

// The stage's wrapper, for both pipelines (the output cells' stage is in output_cells.h).
QUINDEL_DEFINE_STAGE_WRAPPER(cell_with_echolines_ct);

// The input classifier.
template <class S>
struct simulated_annealable_input<S, 0>
    : cell_with_echolines_ct__PW<pipelines::inner_input_echolines_cs> {
    pipelines::input_classifier<2> input_classifier;
};

QUINDEL_DEFINE_STAGE_WRAPPER(simulated_annealable_input);

template <class S>
struct simulated_annealable_input<S, 1> : simulated_annealable_input__PW<S> {
    cell_value trial_value;
    operant_input_energy_levels_struct energy_levels;

    simulated_annealable_input() = default;
    simulated_annealable_input(const simulated_annealable_input&) = delete;
    simulated_annealable_input& operator=(const simulated_annealable_input&) = delete;

    cell_value& input() { return this->value; }
    const cell_value& input() const { return this->value; }
    cell_value& previous_input() { return this->previous_value; }
    const cell_value& previous_input() const { return this->previous_value; }

    // The empty state, in field order: input and previous input re-armed, the classifier spread
    // with its echoline structure built, the trial value re-armed, the table constructed.
    // REQUIRES: no nested list owns items. Throws std::bad_alloc when an item cannot be allocated.
    void init() {
        rearm(this->value);
        rearm(this->previous_value);
        this->input_classifier.init();
        rearm(trial_value);
        energy_levels.init();
    }

    // The advance at the end of a step: the input moves into the previous input and is re-armed,
    // then the classifier's end-of-step hook runs. The trial value and the table stay.
    void advance() {
        this->previous_value = this->value;
        rearm(this->value);
        this->input_classifier.advance_step();
    }

    // Releases the table's levels, then the classifier's echoline lists.
    void destroy() {
        energy_levels.release();
        this->input_classifier.destroy();
    }
};

}  // namespace ai

namespace pipelines {

// The bridge into pipeline 2: the inner input in place.
template <class S>
requires(S::pipeline == pipelines::pipeline_id::inner_input) struct input_type_bridge<S, 1>
    : input_type_bridge__PW<S> {
    annealable_input cell;
};

template <class S>
struct container_bridge<S, 0> {};

QUINDEL_DEFINE_STAGE_WRAPPER(container_bridge);

// Level 4 of the input cells: the bridge that holds the input cell's one inner input.
template <class S>
struct container_bridge<S, 1> : container_bridge__PW<S> {
    input_type_bridge<inner_input_bridge_cs> bridge;

    annealable_input& inner() { return bridge.cell; }
    const annealable_input& inner() const { return bridge.cell; }
};

}  // namespace pipelines
