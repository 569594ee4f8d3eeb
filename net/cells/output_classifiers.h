// Output classifiers: the classifiers that predict, for one target, the windowed change that the
// target will show, from the class activations of a class history, and that learn from the
// target once its value is known. A target is one futureline element of an operant cell or of an
// input cell (net/cells/echolines.h).
//
// The records (net/records):
// - the output classifier `ai::output_classifier`: two prototype banks of N prototypes
//   (`first_bank`, `second_bank`), N activation weights w (`activation_weights`) and `target`.
//   N = 4 in the classifiers of the output lines (CS<5,3> on the operants side, CS<6,3> on the
//   inputs side), 32 in those of the association cells (CS<11,3>, CS<12,3>);
// - a classifier list (`ai::operant_assoc_cell_a`): the operants list holds the classifiers
//   whose targets are futureline elements of operant cells, the inputs list those of input
//   cells; each grows only by emplace_back_locked (net/records/splitters.h);
// - the output-line element `ai::operant_echoline_outputcell` CS<3,15>: an element of output
//   line k (`lines.operant_lines[k]` of an output cell's echoline structure) with a 4-lane class
//   vector (`value`) and a splitter whose two sides hold the operants list and the inputs list
//   (`splitter.operants_side.classifiers`, `splitter.inputs_side.classifiers`). The classifiers
//   of output line k predict and learn futureline element k of their targets. The elements of an
//   input cell's lines (CS<2,13>, 8 lanes) hold no lists.
//
// An element is active when any lane of its class vector has a non-zero bit pattern, so -0.0
// counts as set; an inactive element neither predicts nor learns, at the cost of one test.
//
// Prediction: each prototype k of a classifier whose activation a_k is greater than 0 is handed,
// with its activation, to the predicted cell of the target that the step mode selects
// (accumulate_for_step_mode). The activation weight w_k splits a_k between the two banks: with
// w_k = 0 only the first bank speaks. Within a step the predictions only add up.
//
// Learning (learn_output_classifiers, one list, one line number k, the list's target population):
// every classifier learns its target's value; then every cell whose element k has a value and is
// claimed by no classifier of the list gets one new classifier, bound to that element and
// learned at once. So a list holds at most one classifier per target cell, however often it
// learns, and every target with a value has one after a learning call.
//
// The target populations (the operant cells for an operants list, the input cells for an inputs
// list: lists of cells that carry futureline lists) are handed in by the caller, the net's
// passes. A classifier without a target is skipped by prediction and learning alike, and a cell
// without a futureline element k is skipped by learning; neither is ever dereferenced.
//
// Everything works in single precision in the order written. Thread safety: none of its own; it
// runs in the thread of the net's step without a lock, but for the append of a classifier, which
// holds the net's lock for the duration of that append only.
#pragma once

#include <cstdint>
#include <type_traits>

#include "math/aligned_array.h"
#include "math/cell_value.h"
#include "net/cells/cell_settings.h"
#include "net/cells/echolines.h"
#include "net/cells/prototype_classifiers.h"
#include "net/records/element_records.h"
#include "net/records/prediction_walks.h"
#include "net/records/record_walks.h"

namespace ai {

// The activations of a classifier with N prototypes, one per prototype.
template <int N>
using activations_t = sse_vector::aligned_array<N, float, 16>;

namespace detail {

// The prediction loop of one classifier into the given target (see add_to_predictions).
template <class Classifier, class Target, int N>
void add_prototypes(const Classifier& classifier, Target& target, const activations_t<N>& a,
                    int32_t step_mode) {
    static_assert(std::remove_cvref_t<decltype(classifier.activation_weights)>::length == N,
                  "one activation per prototype");
    for (int k = 0; k < N; ++k) {
        const float activation = a[k];
        if (!(activation > 0.0f)) {
            continue;
        }
        const prototype_record p{
            classifier.first_bank.prototypes[k],
            use_second_som ? classifier.second_bank.prototypes[k] : empty_cell_value,
            classifier.activation_weights[k]};
        accumulate_for_step_mode(target, p, activation, step_mode);
    }
}

}  // namespace detail

// --- prediction ---

// The prediction loop of one classifier: for k = 0 .. N-1 in order, each prototype whose
// activation a_k is greater than 0 (not 0, negative or NaN) goes, as the record {prototype k of
// the first bank, prototype k of the second bank (the empty value without use_second_som), w_k}
// with activation a_k, to the target's predicted cell that the step mode selects:
// step_mode_step the first cell (prediction state, then its l-prediction states),
// step_mode_anneal the second, step_mode_evaluate the third; any other mode changes nothing. A
// classifier without a target adds nothing.
template <class S, int N>
void add_to_predictions(const output_classifier<S, 1>& classifier, const activations_t<N>& a,
                        int32_t step_mode) {
    predict_with_line(classifier, [&a, step_mode](const auto& c, auto& target) {
        detail::add_prototypes(c, target, a, step_mode);
    });
}

// Every classifier of the list, from head to tail, runs the prediction loop above with the
// activations a. An empty list does nothing.
template <class S, int N>
void add_to_predictions(operant_assoc_cell_a<S, 1>& list, const activations_t<N>& a,
                        int32_t step_mode) {
    add_to_predictions(list, [&a, step_mode](const auto& c, auto& target) {
        detail::add_prototypes(c, target, a, step_mode);
    });
}

namespace detail {

// Whether an output-line element holds classifier lists (an output cell's does, an input
// cell's does not).
template <class Element>
inline constexpr bool holds_classifier_lists =
    std::remove_cvref_t<decltype(std::declval<Element&>().splitter)>::has_lists;

// Every classifier of the element's operants list, then of its inputs list, predicts with the
// activations a. REQUIRES: a is active (the callers test it).
template <class Element, int N>
void predict_element_lists(Element& element, const activations_t<N>& a, int32_t step_mode) {
    if constexpr (holds_classifier_lists<Element>) {
        add_to_predictions(element.splitter.operants_side.classifiers, a, step_mode);
        add_to_predictions(element.splitter.inputs_side.classifiers, a, step_mode);
    }
}

}  // namespace detail

// Element prediction: when the element is active, every classifier of its operants list, then
// every classifier of its inputs list, predicts with the element's class vector as activations.
// An element without lists (an input cell's) predicts nothing.
template <class S>
void predict(operant_echoline_outputcell<S, 1>& element, int32_t step_mode) {
    if (!element.value.any_set()) {
        return;
    }
    detail::predict_element_lists(element, element.value, step_mode);
}

// The same walk over this element's lists with the first element of its line as the source of
// the class vector: tested for activity and used as the activations.
template <class S>
void predict_with_first_cell(operant_echoline_outputcell<S, 1>& element,
                             const operant_echoline_outputcell<S, 1>& first, int32_t step_mode) {
    if (!first.value.any_set()) {
        return;
    }
    detail::predict_element_lists(element, first.value, step_mode);
}

// The line pass: which elements of an output line predict, by step mode (position 0 is the
// line's first element), with use_first_element the setting assoc_first_output_element:
// - step_mode_evaluate: only the first element predicts; with use_first_element every element
//   predicts with the first element's class vector (predict_with_first_cell);
// - step_mode_step: every element predicts;
// - step_mode_anneal: every element but the first predicts; with use_first_element none does;
// - any other mode: none.
// The classify steps call it with step_mode_evaluate, the update of the output lines with
// step_mode_anneal, the output-line step with step_mode_step; each passes the setting.
template <class Line>
void predict_line(Line& line, int32_t step_mode, bool use_first_element) {
    const auto own_vector = [step_mode](auto& element) { predict(element, step_mode); };
    switch (step_mode) {
        case step_mode_step:
            linked_list::for_each_element(line, own_vector);
            break;
        case step_mode_evaluate:
            if (use_first_element) {
                if (line.is_empty()) {
                    return;
                }
                const auto& first = *line.at(0);
                linked_list::for_each_element(line, [&first, step_mode](auto& element) {
                    predict_with_first_cell(element, first, step_mode);
                });
            } else {
                linked_list::for_each_of_first(line, 1, own_vector);
            }
            break;
        case step_mode_anneal:
            if (!use_first_element) {
                int32_t position = 0;
                linked_list::for_each_element(line, [&position, &own_vector](auto& element) {
                    if (position++ > 0) {
                        own_vector(element);
                    }
                });
            }
            break;
        default:
            break;
    }
}

// --- learning ---

// The claimed flag of futureline element k of every cell of the population, in list order, := 0.
// A cell without element k is skipped.
template <class Population>
void clear_claimed_flags(Population& cells, int32_t k) {
    linked_list::for_each_element(cells, [k](auto& cell) {
        if (auto* element = current_line_element(cell, k)) {
            element->claimed = 0;
        }
    });
}

// For every cell of the population, in list order, whose futureline element k is not claimed
// and has a value (weight greater than FLT_MIN): one classifier appended to the list, bound to
// that element (emplace_back_locked, which holds the net's lock for the append), and learned
// once with the activations a (learn). The element's flag stays clear; every cell is visited
// once, so a call adds at most one classifier per cell.
// REQUIRES: the population is the list's target population (operant cells for an operants
// list, input cells for an inputs list); the flags of element k are those of this call's
// learning (clear_claimed_flags, then every classifier of the list claiming its target).
template <class S, int N, class Population>
void add_missing_classifiers(operant_assoc_cell_a<S, 1>& list, const activations_t<N>& a, int32_t k,
                             Population& cells) {
    linked_list::for_each_element(cells, [&list, &a, k](auto& cell) {
        auto* element = current_line_element(cell, k);
        if (element == nullptr || element->claimed != 0 ||
            !element->first_predicted.value.has_value()) {
            return;
        }
        auto* classifier = list.emplace_back_locked(element);
        learn(*classifier, *element, a);
    });
}

// Learning of one classifier list for line number k against its target population:
// 1. clear_claimed_flags(population, k);
// 2. every classifier of the list, in list order, learns its target's value with the
//    activations a (learn: both banks, then the activation weights move halfway towards a), then
//    sets its target's claimed flag;
// 3. add_missing_classifiers.
// A classifier created in step 3 starts with every w_i = 0 and leaves with w_i = 0.5·a_i. Run
// twice on unchanged cells, the second call adds nothing: the first call's new classifiers claim
// their targets in step 2. N = 4 for the output lines' lists, 32 for the association cells'.
template <class S, int N, class Population>
void learn_output_classifiers(operant_assoc_cell_a<S, 1>& list, const activations_t<N>& a,
                              int32_t k, Population& cells) {
    clear_claimed_flags(cells, k);
    linked_list::for_each_element(list, [&a](auto& classifier) {
        if (classifier.target == nullptr) {
            return;
        }
        learn(classifier, *classifier.target, a);
        classifier.target->claimed = 1;
    });
    add_missing_classifiers(list, a, k, cells);
}

// The accounting of the targets that no classifier of the list predicts on line k: the claimed
// flags of element k of the population are cleared, every classifier claims its target (several
// may share one; a classifier without a target claims nothing), and in step mode step_mode_step
// every unclaimed element whose first predicted cell has a value feeds that cell's l-prediction
// statistics one empty prototype with activation 1, so that the statistics count the value as
// unpredicted. In any other step mode only the flags change.
// REQUIRES: the population is the list's target population, as for learn_output_classifiers.
template <class S, class Population>
void count_unpredicted(operant_assoc_cell_a<S, 1>& list, Population& cells, int32_t k,
                       int32_t step_mode) {
    clear_claimed_flags(cells, k);
    linked_list::for_each_element(list, [](auto& classifier) {
        if (classifier.target != nullptr) {
            classifier.target->claimed = 1;
        }
    });
    if (step_mode != step_mode_step) {
        return;
    }
    linked_list::for_each_element(cells, [k](auto& cell) {
        auto* element = current_line_element(cell, k);
        if (element == nullptr || element->claimed != 0 ||
            !element->first_predicted.value.has_value()) {
            return;
        }
        const prototype_record unpredicted{empty_cell_value, empty_cell_value, 0.0f};
        add_to_l_predictions(element->first_predicted, unpredicted, 1.0f);
    });
}

// The learning trigger of element e of output line k: when e is active, its operants list learns
// against the operant cells, then its inputs list against the input cells, each with a copy of
// e's class vector as the activations.
template <class S, class OperantCells, class InputCells>
requires(S::pipeline == pipelines::pipeline_id::output_cells) void learn_classifiers(
    operant_echoline_outputcell<S, 1>& element, int32_t k, OperantCells& operant_cells,
    InputCells& input_cells) {
    if (!element.value.any_set()) {
        return;
    }
    const activations_t<4> a = element.value;
    learn_output_classifiers(element.splitter.operants_side.classifiers, a, k, operant_cells);
    learn_output_classifiers(element.splitter.inputs_side.classifiers, a, k, input_cells);
}

}  // namespace ai
