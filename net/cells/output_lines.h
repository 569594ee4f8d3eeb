// Output lines: the four lines of an input classifier's echoline structure whose elements carry
// the output classifiers, where the class history of an output cell meets the cells that the net
// predicts. The line mode records where their class vectors were last copied from; the
// output-line step refills them from the class-vector lines, lets every classifier of every
// active element predict its target in the step's own mode, and counts every target that an
// active element's list leaves out as unpredicted.
//
// The records (net/records/echoline_structure.h; net/cells/class_vector_echolines.h gives the
// windows):
// - `operant_lines` 0 to 3, the output lines: 4 elements each, every element
//   (`ai::operant_echoline_outputcell`) a class vector (`value`) and a splitter. In an output
//   cell (pipeline 3, 4 lanes) the splitter's two sides hold the operants list and the inputs
//   list of output classifiers (net/cells/output_classifiers.h); the classifiers of output line i
//   predict and learn futureline element i of their targets. In an input cell (pipeline 2, 8
//   lanes) the splitter holds no lists;
// - `output_lines` 0 to 3, the class-vector lines, and `operant_output_line`, the operant line:
//   the two sources an output line is refilled from;
// - `outputcells_state`, the line mode: initial (0) after the init and after every end-of-step
//   advance, from_output_lines (1) once the output lines hold the class-vector lines' vectors,
//   from_operant_output_line (2) once every output line holds the operant line's.
//
// An element is active when any lane of its class vector has a non-zero bit pattern (-0.0 counts
// as set); an inactive element neither predicts nor is accounted.
//
// The order of the net's operations within a step decides which vectors a prediction sees: the
// step and the step form of the update of the output lines switch to mode 1, the pass form to
// mode 2, the advance back to 0, and a switch to the mode already set copies nothing; the classify
// pass and the classify steps overwrite element 0 of every output line in place.
//
// The target populations (the operant cells for an operants list, the input cells for an inputs
// list) are handed in by the caller, the net's passes. Futureline element i of a cell is reached
// through current_line_element, which gives null for a cell without it; such a cell is skipped.
//
// Nothing allocates or reports. Thread safety: none of its own; the net's step runs these in one
// thread, inside the step's lock.
#pragma once

#include <cstdint>

#include "linked_list/list_iterator.h"
#include "net/cells/cell_settings.h"
#include "net/cells/output_classifiers.h"
#include "net/records/element_records.h"
#include "net/records/prediction_walks.h"
#include "net/records/record_walks.h"

namespace ai {

// Element j of the destination line receives the class vector of element j of the source line,
// for j from 0 while both lines hold element j (a source line shorter than the destination, which
// only a damaged net file could bring, leaves the destination's further elements as they are).
// The association lines of the destination's elements are not touched.
template <class Destination, class Source>
void copy_line_vectors(Destination& destination, Source& source) {
    bool destination_end = true;
    bool source_end = true;
    linked_list::segmented_linked_list_iterator<Destination> to(&destination, &destination_end);
    linked_list::segmented_linked_list_iterator<Source> from(&source, &source_end);
    while (!destination_end && !source_end) {
        from.current(false, false)->value.copy_to(&to.current(false, false)->value);
        to.advance(&destination_end);
        from.advance(&source_end);
    }
}

// Switches the source of the output lines. Nothing happens when mode is the line mode already.
// Otherwise: from_output_lines copies class-vector line k into output line k, k = 0 to 3;
// from_operant_output_line copies the operant line into each output line; then the line mode :=
// mode, whatever mode is (initial and other values copy nothing).
template <class S>
void set_line_mode(operant_echoline_outputcells<S, 1>& lines, outputcells_state_t mode) {
    if (mode == lines.outputcells_state) {
        return;
    }
    if (mode == outputcells_state_t::from_output_lines) {
        for (int32_t k = 0; k < 4; ++k) {
            copy_line_vectors(lines.operant_lines[k], lines.output_lines[k]);
        }
    } else if (mode == outputcells_state_t::from_operant_output_line) {
        for (auto& line : lines.operant_lines.data) {
            copy_line_vectors(line, lines.operant_output_line);
        }
    }
    lines.outputcells_state = mode;
}

// The same switch on the lines of an echoline structure.
template <class S>
void set_line_mode(operant_delay_echoline_class<S, 1>& structure, outputcells_state_t mode) {
    set_line_mode(structure.lines, mode);
}

// The output-line step of an output cell's lines, which the net's update of the cells runs on
// every output cell:
// 1. set_line_mode(from_output_lines): output line i takes class-vector line i's windows (only
//    when the mode is not 1 yet);
// 2. for output line i = 0 to 3, in order:
//    a. predict_line in step_mode_step: every active element's classifiers (operants list, then
//       inputs list) add their prototypes, with the element's class vector as activations, into
//       the first predicted cell of their targets and its l-prediction statistics;
//    b. for every active element, in list order: count_unpredicted of its operants list against
//       the operant cells, then of its inputs list against the input cells, line number i, in
//       step_mode_step: every futureline element i with a value that the list leaves out gets one
//       unpredicted contribution. Two active elements that both leave a target out count it
//       twice.
// The claimed flags of futureline element i of both populations are left as the last accounting
// set them (scratch state, cleared by the end-of-step advance).
// REQUIRES: operant_cells and input_cells are the net's operant and input cells, the target
// populations of the operants and inputs lists.
template <class S, class OperantCells, class InputCells>
requires(S::pipeline ==
         pipelines::pipeline_id::output_cells) void step(operant_echoline_outputcells<S, 1>& lines,
                                                         OperantCells& operant_cells,
                                                         InputCells& input_cells) {
    set_line_mode(lines, outputcells_state_t::from_output_lines);
    for (int32_t i = 0; i < 4; ++i) {
        auto& line = lines.operant_lines[i];
        predict_line(line, step_mode_step, false);
        linked_list::for_each_element(line, [&operant_cells, &input_cells, i](auto& element) {
            if (!element.value.any_set()) {
                return;
            }
            count_unpredicted(element.splitter.operants_side.classifiers, operant_cells, i,
                              step_mode_step);
            count_unpredicted(element.splitter.inputs_side.classifiers, input_cells, i,
                              step_mode_step);
        });
    }
}

// The output-line step of an input cell's lines: its elements hold no classifiers, so the step
// only switches to from_output_lines (copying class-vector line i into output line i when the
// mode is not 1 yet).
template <class S>
requires(S::pipeline ==
         pipelines::pipeline_id::inner_input) void step(operant_echoline_outputcells<S, 1>& lines) {
    set_line_mode(lines, outputcells_state_t::from_output_lines);
}

// The parameter hook of the lines, which the net runs on every input and output cell when its
// settings change: walks the class-vector lines, the operant line and the output lines from head
// to end; the per-element hooks are empty, so nothing changes.
template <class S>
void net_changed(operant_echoline_outputcells<S, 1>& lines) {
    const auto nothing = [](auto& /*element*/) {};
    for (auto& line : lines.output_lines.data) {
        linked_list::for_each_element(line, nothing);
    }
    linked_list::for_each_element(lines.operant_output_line, nothing);
    for (auto& line : lines.operant_lines.data) {
        linked_list::for_each_element(line, nothing);
    }
}

}  // namespace ai
