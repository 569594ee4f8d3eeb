// Input classifiers: the classifier that every input cell and every output cell carries, which
// turns the cell's value into a class vector over the classes of its prototype bank and keeps the
// cell's class history in its echoline structure; and the two updates of its output lines that the
// net's step operations run on every input and output cell.
//
// The record (net/records/input_classifiers.h), `ai::input_classifier`:
// - of an input cell's inner input (pipeline 2): 8 prototypes spread from 0 to 1, an 8-lane class
//   vector `class_mask`, and an 8-lane echoline structure whose output-line elements hold no
//   classifiers;
// - of an output cell (pipeline 3): 4 prototypes spread from 0 to 1, a 4-lane `class_mask`, and a
//   4-lane echoline structure whose output-line elements hold the operants and inputs lists of
//   output classifiers (net/cells/output_classifiers.h).
// The structure's ring, windows and first cells are net/cells/class_vector_echolines.h's; its
// line mode and output lines are net/cells/output_lines.h's.
//
// The classifications:
// - an input value (classify_input_class_vector): one-hot at the prototype nearest to the value
//   (output_distribution over 8 classes, mode -1, the band off through
//   insightful_net__activate_all_input_classes_above_abs_val);
// - an output value (classify_output_class_mask): the nearest class and every class in the band
//   of insightful_net__activate_all_output_classes_above_abs_val (classify_with_margin).
// A value with no nearest class (NaN) leaves the class vector all zero.
//
// The updates of the output lines (update_output_lines), in two forms:
// - the pass form (output_lines_pass_form, the net's update-output-lines pass): the output lines
//   take the operant line's windows (line mode 2), and every element of an output cell's output
//   lines but the first predicts, with its own class vector, into the second predicted cells of
//   its classifiers' targets (step_mode_anneal);
// - the step form (output_lines_step_form, the net's update step): the output lines take the
//   class-vector lines' windows (line mode 1), and every active element of output line k of an
//   output cell lets its classifiers learn futureline element k of the operant and input cells,
//   appending classifiers for targets that lack one.
// For an input cell both forms only switch the line mode.
//
// Thread safety: none of its own; the net's step runs these in one thread, inside the step's lock.
// The append of a classifier during learning holds the net's lock for that append only.
#pragma once

#include <cstdint>

#include "linked_list/list_iterator.h"
#include "math/cell_value.h"
#include "net/cells/cell_settings.h"
#include "net/cells/class_vector_echolines.h"
#include "net/cells/output_classifiers.h"
#include "net/cells/output_lines.h"
#include "net/cells/prototype_classifiers.h"
#include "net/records/element_records.h"
#include "net/records/prediction_walks.h"
#include "net/records/record_walks.h"

namespace ai {

// --- classification ---

// The class vector of an input cell's classifier for the value: one-hot at the prototype nearest
// to it (the lower index of two at equal distance); all zero when there is none.
template <class S>
requires(S::pipeline == pipelines::pipeline_id::inner_input) void classify_input_class_vector(
    input_classifier<S, 1>& classifier, const cell_value& value) {
    output_distribution(classifier, class_scores, 8, value, classifier.class_mask,
                        distribution_one_hot,
                        insightful_net__activate_all_input_classes_above_abs_val);
}

// The class mask of an output cell's classifier for the value: the nearest class, and every class
// whose prototype lies on the value's side of zero, at least 0.25 away from zero and no further
// from zero than the value.
template <class S>
requires(S::pipeline == pipelines::pipeline_id::output_cells) void classify_output_class_mask(
    input_classifier<S, 1>& classifier, const cell_value& value) {
    classify_with_margin(value, classifier, 4, classifier.class_mask,
                         insightful_net__activate_all_output_classes_above_abs_val);
}

// The classification of an input cell's value into its class history, as the net's classify pass
// runs it on every input cell: classify_input_class_vector, then the class vector stored at the
// ring's current position without advancing (overwriting what an earlier classification of the
// same step stored there; before the first advance, in the last entry) and set as the first
// cells of the operant line and the output lines.
template <class S>
requires(S::pipeline == pipelines::pipeline_id::inner_input) void classify_input(
    input_classifier<S, 1>& classifier, const cell_value& value) {
    classify_input_class_vector(classifier, value);
    write_class_vector(classifier.echolines, classifier.class_mask, false);
}

// --- the updates of the output lines ---

struct output_lines_pass_form_t {};
struct output_lines_step_form_t {};

inline constexpr output_lines_pass_form_t output_lines_pass_form{};
inline constexpr output_lines_step_form_t output_lines_step_form{};

// The pass form: set_line_mode(from_operant_output_line), so that every output line holds the
// operant line's vectors (copied only when the mode is not 2 yet); then, in an output cell, for
// each output line k = 0 to 3, predict_line in step_mode_anneal with assoc_first_output_element:
// every active element but the first predicts with its own class vector into the second predicted
// cells of its classifiers' targets. In an input cell only the mode switches.
template <class S>
void update_output_lines(output_lines_pass_form_t, input_classifier<S, 1>& classifier) {
    auto& lines = classifier.echolines.lines;
    set_line_mode(lines, outputcells_state_t::from_operant_output_line);
    if constexpr (S::pipeline == pipelines::pipeline_id::output_cells) {
        for (auto& line : lines.operant_lines.data) {
            predict_line(line, step_mode_anneal, assoc_first_output_element);
        }
    }
}

// The step form of an output cell's classifier: set_line_mode(from_output_lines), so that output
// line k holds class-vector line k's vectors (copied only when the mode is not 1 yet); then for
// each output line k = 0 to 3, every element in list order: learn_classifiers(element, k), by
// which an active element's operants list learns futureline element k of the operant cells and
// its inputs list that of the input cells, each with a copy of the element's class vector, and
// every target with a value but no classifier in the list gets one.
// REQUIRES: operant_cells and input_cells are the net's operant and input cells.
template <class S, class OperantCells, class InputCells>
requires(S::pipeline == pipelines::pipeline_id::output_cells) void update_output_lines(
    output_lines_step_form_t, input_classifier<S, 1>& classifier, OperantCells& operant_cells,
    InputCells& input_cells) {
    auto& lines = classifier.echolines.lines;
    set_line_mode(lines, outputcells_state_t::from_output_lines);
    for (int32_t k = 0; k < 4; ++k) {
        linked_list::for_each_element(lines.operant_lines[k],
                                      [k, &operant_cells, &input_cells](auto& element) {
                                          learn_classifiers(element, k, operant_cells, input_cells);
                                      });
    }
}

// The step form of an input cell's classifier: its output-line elements hold no classifiers, so
// only the mode switches to from_output_lines.
template <class S>
requires(S::pipeline == pipelines::pipeline_id::inner_input) void update_output_lines(
    output_lines_step_form_t, input_classifier<S, 1>& classifier) {
    set_line_mode(classifier.echolines.lines, outputcells_state_t::from_output_lines);
}

}  // namespace ai
