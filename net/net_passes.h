// The net passes: the walks over the net's roots that run one cell algorithm on every cell, in a
// fixed order. There are two of them:
// - net_level2_pass, the controller's pass of every robot step: every cell's new value goes into
//   its class history and its echolines;
// - the evaluation pass net_main_step, which the input annealing runs for every trial and which
//   gives the net's energy under the cells' trial values (entries run_main_step_with_values and
//   run_main_step). The net's step operations (net_step_operations.h) are the other walks.
//
// Step modes (net/records/prediction_walks.h): the mode that a predicting walk hands to the
// classifiers picks the predicted cell of every futureline element that receives the predictions:
// step_mode_step the first (the step's own predictions and learning statistics), step_mode_anneal
// the second (the annealing's association pass and the update-output-lines pass),
// step_mode_evaluate the third (the evaluation passes here), step_mode_none none. The fourth cell
// holds the cumulative values of the energy sums.
//
// What each pass reads and writes:
//
// net_level2_pass, in this order:
//   1. every input cell (classify_input_step): reads `input` and `previous_input`; writes its
//      classifier's class vector (one-hot at the nearest of 8 prototypes), moves its class ring on
//      by one position without a store and its class-vector lines' and operant line's windows,
//      pushes `input` - `previous_input` into its value ring and moves its futureline elements'
//      windows (their first cells' values);
//   2. every output cell: reads its current value (`value`, or `pending_value` +
//      `pending_prediction` while `value` is empty); writes `class_mask` (classify_with_margin,
//      margin 0.25), moves its class ring on by one position without a store and moves its lines'
//      windows (push_class_vector);
//   3. every operant cell: pushes `reference` - `previous_reference` into its value ring and moves
//      its futureline elements' windows.
//   No classifier, prediction or current value changes.
//
// net_main_step (one evaluation), in this order:
//   1. every operant, then every input: the prediction state of every futureline element's third
//      cell := that of its second cell, so that every evaluation starts from the predictions that
//      the annealing's association pass collected and no earlier evaluation's remain;
//   2. every input: its `trial_value` classified (classify_trial_values) into its classifier's
//   class
//      vector, set as element 0 of its operant line and output lines; the class ring is not
//      written;
//   3. every output: classify_output_trial, then predict_output_lines: its `alternative_value`
//   classified into `class_mask`, set as
//      the first cells, and the first element of each of its output lines predicts into the third
//      cells of its classifiers' targets (step_mode_evaluate);
//   4. the association pass of the evaluation (variant 4 with the pass flag set, else 5): the first
//      element of every output cell's operant line with the input cells' operant lines, into the
//      third cells of the splitters' classifiers' targets;
//   5. with a trace, its row count := 0;
//   6. the energy sums (net/cells/energy_levels.h), operants then inputs: read the operants'
//      `reference` and `value`, the inputs' `trial_value` and energy-level tables and the third
//      cells; write the fourth cells' prediction states (the cumulative values), the trace when
//      given, and, in the form with a target entry, append every cell's energy to the target's
//      values. The result is the inputs' sum plus the operants' sum.
//   An evaluation moves no ring and no window, changes no classifier, list or cell value (but the
//   class vectors, first cells and predicted cells' states named above) and allocates nothing but
//   the growth of the target entry's values and of the trace. What it leaves behind is overwritten
//   by the next evaluation and cleared by the end-of-step advance.
//
// Thread safety: none of their own. The passes run in the thread of the controller's step (the
// annealer inside it), without a lock; the lists must not change shape meanwhile.
// REQUIRES (every pass): all four roots of the net handed in exist.
#pragma once

#include <cstdint>

#include "net/cells/energy_levels.h"
#include "net/pipeline_roots.h"
#include "net/records/element_records.h"

namespace ai {

// --- the robot step's pass ---

// The per-step pass (above). The controller runs it once per step, after writing the inputs.
void net_level2_pass(const net_roots& net);

// --- the evaluation pass ---

// The phases of an evaluation before its energy sums, which the evaluation runs in this order
// and the decision's evaluation memo (net/evaluation_memo.h) also runs apart:
// - restart_evaluation_predictions: step 1 on the operants, then the inputs;
// - classify_evaluation_trials: step 2, then step 3 without its predictions (every output's
//   `alternative_value` classified into `class_mask` and set as its first cells);
// - predict_evaluation: the predictions of step 3 (every output's output lines), then step 4.
// The classifications touch no predicted cell and the predictions read only the classes that
// the classifications left, so running every classification before every prediction gives what
// the steps' own order gives.
void restart_evaluation_predictions(const net_roots& net);
void classify_evaluation_trials(const net_roots& net);
void predict_evaluation(const net_roots& net, bool pass_flag);

// The argument records of the three forms of the evaluation. They differ only in what the energy
// sums receive. The pass flag chooses the association pass (set: every input element paired
// through the input's element 0); the trace may be null.

// The form with a values entry and a target entry: every cell's energy is appended to the
// target's values, operant cells first. (The values entry, collected by collect_step_values, is
// not read by the energies of the compiled-in input energy mode.)
struct main_step_with_target {
    const operant_input_energy_level_struct& values;
    operant_input_energy_level_struct& target;
    bool pass_flag;
    energy_trace_table* trace;
};

// The form with a values entry only: nothing is appended.
struct main_step_with_values {
    const operant_input_energy_level_struct& values;
    bool pass_flag;
    energy_trace_table* trace;
};

// The form without values: nothing is appended.
struct main_step_without_values {
    bool pass_flag;
    energy_trace_table* trace;
};

// One evaluation (above) in each of the three forms; returns the net's energy, the sum of the
// operant cells' energies and the input cells' energies. Without operants (or without inputs)
// that list adds 0.0.
// REQUIRES: the trace, when given, has a column and a row count that are not negative.
float net_main_step(const net_roots& net, const main_step_with_target& args);
float net_main_step(const net_roots& net, const main_step_with_values& args);
float net_main_step(const net_roots& net, const main_step_without_values& args);

// The annealer's evaluation with a values entry: the form with a target when target is not null,
// else the form with values only.
float run_main_step_with_values(const net_roots& net,
                                const operant_input_energy_level_struct& values,
                                operant_input_energy_level_struct* target, bool pass_flag,
                                energy_trace_table* trace);

// The annealer's evaluation without values.
float run_main_step(const net_roots& net, bool pass_flag, energy_trace_table* trace);

}  // namespace ai
