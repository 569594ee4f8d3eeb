// The net's step operations: the walks through which the controller moves the net through a
// step besides the per-step pass (net_passes.h): the update of the cells and the update step,
// by which the net predicts and learns, the update-output-lines pass, by which it predicts for
// the annealing, and the classify pass, by which the action table and the annealing store the
// cells' classes of the step. (The collectors that the step and the status screen read are in
// net_value_access.h; the end-of-step advance and the clearing of the cell states are the net
// object's.)
//
// The controller's step runs them in this order (the net object's operations of the same
// names): set_operant_value, set_operant_reference, set_pipeline_inputs, net_level2_pass; by
// mode and decision, update_step, update_output_lines_pass and the annealing; the action
// table's set_output_value with classify_pass; collect_io_records; advance_step.
//
// What each operation reads and writes:
//
// update_io_cells (the output-line steps):
//   1. every input: its output lines take its class-vector lines' windows (line mode 1);
//   2. every output: the same; then every classifier of every active element of its output lines
//      predicts, with the element's class vector as activations, into the first cell of its
//      target futureline element and that cell's learning statistics (step_mode_step), and every
//      target with a value that an active element's lists leave out is counted as unpredicted.
// update_cells (the operant net's update of its cells): update_io_cells, then the association
//   cells' prediction (step_splitters, step_mode_step): every classifier of every splitter that
//   the class-vector lines activate predicts into the first cell of its target, and the targets
//   that a list leaves out are counted as unpredicted. Classifiers, lists and class vectors stay.
// update_step_learning (the update step after the update of the cells):
//   1. every input: line mode 1 (its output-line elements hold no classifiers);
//   2. every output: line mode 1, then every active element of its output lines learns (its
//      classifiers' prototypes and activation weights move towards their targets' values) and
//      appends a classifier for every target with a value that its list lacks;
//   3. the association cells learn (update_splitters, step_mode_step) in the same way.
//   A classifier appended here first predicts in the next step's update of the cells.
// update_output_lines_pass:
//   every input, then every output: its output lines take its operant line's windows (line
//   mode 2); in an output, every active element of its output lines but the first predicts into
//   the second cell of its classifiers' targets (step_mode_anneal).
// classify_pass:
//   1. every output: its `value` (not the current-value rule) classified into `class_mask`
//      (margin 0.25), stored into its class ring at the current position without advancing it,
//      and set as element 0 of its operant line and output lines;
//   2. every input: its `input` classified (one-hot), stored and set in the same way.
//   Run more than once in a step, the last store wins; the windows, which never read the current
//   entry, do not change.
//
// Thread safety: none of their own. They run in the thread of the controller's step without a
// lock, but for the append of a classifier, which holds the net's lock for that append only.
// REQUIRES (every operation): all four roots of the net handed in exist.
#pragma once

#include "net/pipeline_roots.h"

namespace ai {

// The output-line steps of the input and output cells (above): the update of the cells of the
// net classes that have no association cells.
void update_io_cells(const net_roots& net);

// The operant net's update of its cells (above).
void update_cells(const net_roots& net);

// The update step's learning, which follows the update of the cells (above).
void update_step_learning(const net_roots& net);

// The update-output-lines pass (above).
void update_output_lines_pass(const net_roots& net);

// The classify pass (above).
void classify_pass(const net_roots& net);

}  // namespace ai
