// Classify steps of the output and input cells: the two moments at which the net's passes classify
// a cell's value for its class history.
// - In the robot step (the net's level-2 pass), every input cell classifies its new input, moves
//   its class history on by one, and pushes its own change into its value ring and echolines
//   (classify_input_step).
// - While the input annealer evaluates a trial (the evaluation passes), every output cell
//   classifies its trial value (`alternative_value`) into `class_mask`, sets it as the first cells
//   of its lines, and lets the classifiers of the first element of each output line predict what
//   that class would bring into the third predicted cells of their targets (classify_output_trial,
//   then predict_output_lines); every input cell classifies its trial value the same way, without
//   a prediction (classify_trial_input). The pass then reads those cells.
// Also here: the trial-input classification that also stores into the class ring
// (classify_input_value), which no pass of the net runs, and the walk of a cell's value ring that
// the annealing entry runs (walk_innercells).
//
// The cells (net/records): an output cell (`pipelines::output_cell`) with `alternative_value`,
// `value`, `pending_value`, `pending_prediction` and its input classifier; an input cell
// (`pipelines::input_cell`) with `input`, `previous_input`, `trial_value`, its input classifier,
// its value ring and its futureline list (net/cells/echolines.h).
//
// Nothing allocates or reports. Thread safety: none of its own; the net's step runs these in one
// thread, inside the step's lock.
#pragma once

#include "linked_list/list_iterator.h"
#include "math/cell_value.h"
#include "net/cells/cell_settings.h"
#include "net/cells/class_vector_echolines.h"
#include "net/cells/echolines.h"
#include "net/cells/input_classifiers.h"
#include "net/cells/output_classifiers.h"
#include "net/records/element_records.h"
#include "net/records/prediction_walks.h"
#include "net/records/record_walks.h"

namespace ai {

// The classify step of an output cell in an evaluation pass:
// 1. v := `alternative_value` (classify_trial_values; else the cell's current value: `value` when
//    it has weight, else `pending_value` + `pending_prediction`);
// 2. classify_output_class_mask(v) into `class_mask`;
// 3. `class_mask` set as element 0 of the operant line and of every output line, the class ring
//    not written (write_class_vector with the store skipped);
// 4. for each output line k = 0 to 3: predict_line in step_mode_evaluate with
//    assoc_first_output_element: only the first element predicts, its classifiers adding their
//    prototypes, with `class_mask` as activations, into the third predicted cells of their
//    targets.
// The class ring, its position, the windows and every classifier stay as they are.
// The two halves, classify_output_trial (steps 1 to 3) and predict_output_lines (step 4), are
// also run apart by the evaluation memo, which restores step 4's predictions when it has them.
template <class S>
void classify_output_trial(operant_output_cell_with_echolines_ct<S, 1>& cell) {
    auto& classifier = cell.input_classifier;
    const cell_value v = classify_trial_values ? cell.alternative_value : cell.current_value();
    classify_output_class_mask(classifier, v);
    write_class_vector(classifier.echolines, classifier.class_mask, true);
}

template <class S>
void predict_output_lines(operant_output_cell_with_echolines_ct<S, 1>& cell) {
    for (auto& line : cell.input_classifier.echolines.lines.operant_lines.data) {
        predict_line(line, step_mode_evaluate, assoc_first_output_element);
    }
}

template <class S>
void classify_step(operant_output_cell_with_echolines_ct<S, 1>& cell) {
    classify_output_trial(cell);
    predict_output_lines(cell);
}

// The classification of an input cell's trial in an evaluation pass: x := `trial_value`
// (classify_trial_values; else `input`), classify_input_class_vector(x) into the classifier's
// class vector, set as element 0 of the operant line and of every output line; the class ring
// is not written.
template <class S>
requires(S::pipeline == pipelines::pipeline_id::input_cells) void classify_trial_input(
    operant_cell_with_futurelines<S, 1>& cell) {
    auto& classifier = cell.input_classifier();
    const cell_value& x = classify_trial_values ? cell.trial_value() : cell.input();
    classify_input_class_vector(classifier, x);
    write_class_vector(classifier.echolines, classifier.class_mask, true);
}

// The classify-input step of an input cell in the robot step:
// 1. classify_input_class_vector(`input`) into the classifier's class vector;
// 2. push_class_vector: the class ring's position moves on by one without a store (the classify
//    pass stores later), and the operant line and the class-vector lines move their windows;
// 3. change := `input` - `previous_input` (cell_value_subtract: an operand without a value counts
//    as absent), so an input equal to the previous one, both of weight 1, gives {0, 1};
// 4. the change pushed into the value ring;
// 5. the futureline elements' windows moved on by it (update_echolines).
template <class S>
requires(S::pipeline == pipelines::pipeline_id::input_cells) void classify_input_step(
    operant_cell_with_futurelines<S, 1>& cell) {
    auto& classifier = cell.input_classifier();
    classify_input_class_vector(classifier, cell.input());
    push_class_vector(classifier.echolines, classifier.class_mask);
    const cell_value change = cell_value_subtract(cell.input(), cell.previous_input());
    auto& container = cell.echoline_container;
    push_value(container.ring, &change);
    update_echolines(container.ring, container.futurelines);
}

// The classification of an input cell's trial input: x := `trial_value` (classify_trial_values;
// else `input`), then classify_input(x): the class vector stored at the ring's current position
// without advancing and set as the first cells. No pass of the net runs it; the evaluation passes
// classify their inputs with classify_trial_input, without the store.
template <class S>
requires(S::pipeline == pipelines::pipeline_id::input_cells) void classify_input_value(
    operant_cell_with_futurelines<S, 1>& cell) {
    const cell_value x = classify_trial_values ? cell.trial_value() : cell.input();
    classify_input(cell.input_classifier(), x);
}

// The walk of an input or operant cell's value ring that the annealing entry runs on every cell:
// from head to end, with nothing done per entry.
template <class S>
void walk_innercells(operant_cell_with_futurelines<S, 1>& cell) {
    linked_list::for_each_element(cell.echoline_container.ring, [](auto& /*entry*/) {});
}

}  // namespace ai
