// The record side of the net's predicting walks: the step mode that every predicting pass hands
// down, the walk over a list of output classifiers that hands each classifier the futureline
// element it predicts, the lookup of a cell's futureline element for a line number, and the
// selection of an echoline list by step mode.
//
// The step mode (a signed 32-bit number) tells a predicting pass which predicted cell of a
// futureline element its classifiers feed: step_mode_step the first cell and its l-prediction
// states (the step's own predictions), step_mode_anneal the second (the annealing's association
// pass and the update of the output lines), step_mode_evaluate the third (the annealer's
// evaluation passes), step_mode_none no cell. Every other value selects nothing, as
// step_mode_none does; the fourth cell is never fed. The per-prototype dispatch by step mode is
// ai::accumulate_for_step_mode (net/cells/echolines.h); the walks here only carry the mode.
//
// A classifier predicts into its `target`, the futureline element it was made for (whose flag
// byte is its first field). The walks hand a classifier on only together with its target and
// never dereference a null one: a classifier without a target (which only a damaged net file
// could bring) is skipped.
//
// Thread safety: none of their own. They run in the thread of the net's step without a lock;
// the list walked must keep its shape meanwhile (the learning appends only after its walk).
#pragma once

#include <cstdint>
#include <type_traits>

#include "math/type_array.h"
#include "net/records/record_declarations.h"
#include "net/records/record_walks.h"
#include "net/records/splitters.h"

namespace ai {

// --- step modes ---

inline constexpr int32_t step_mode_anneal = 0;    // second cell: anneal_inputs' association pass
                                                  // and the update-output-lines pass
inline constexpr int32_t step_mode_none = 1;      // no cell
inline constexpr int32_t step_mode_step = 2;      // first cell and its l-prediction states: the
                                                  // step's own predictions
inline constexpr int32_t step_mode_evaluate = 3;  // third cell: the annealer's evaluation passes

// --- the walks over a classifier list ---

// The per-classifier step: hands the classifier with its target to predict(classifier, target);
// a classifier without a target is skipped.
template <class Classifier, class Predict>
void predict_with_line(Classifier& classifier, Predict&& predict) {
    if (classifier.target != nullptr) {
        predict(classifier, *classifier.target);
    }
}

// The walk of a classifier list: every classifier from the head item to the tail, in slot order
// within each segment, each exactly once, through predict_with_line. An empty list (no head, or
// a head without elements) calls nothing. predict must not change the list's shape.
template <class S, class Predict>
void add_to_predictions(operant_assoc_cell_a<S, 1>& list, Predict&& predict) {
    linked_list::for_each_element(
        list, [&predict](auto& classifier) { predict_with_line(classifier, predict); });
}

// --- the futureline element of a line number ---

// A cell that carries a futureline list: an input cell (pipeline 1) or an operant cell (13).
template <class Cell>
concept cell_with_futurelines = requires(Cell& cell) {
    cell.echoline_container.futurelines;
};

// Futureline element p of the cell, the one that the classifiers of line number p predict; null
// when the futureline list holds no element p (no items, or p outside 0 .. size - 1).
template <cell_with_futurelines Cell>
auto* current_line_element(Cell& cell, int32_t p) {
    auto& futurelines = cell.echoline_container.futurelines;
    using element_type = typename std::remove_reference_t<decltype(futurelines)>::element_type;
    if (p < 0 || p >= futurelines.size()) {
        return static_cast<element_type*>(nullptr);
    }
    return futurelines.at(p);
}

// --- selecting an echoline list by step mode ---

// The three kinds of selection. Each stores through result only in the modes it names, so the
// caller initialises *result with its own choice (null to read no line) and a mode that selects
// nothing leaves that choice in place.
struct echoline_lane_selection {};    // one of four lane lists, in step_mode_step
struct echoline_shared_selection {};  // the shared list, in step_mode_anneal and _evaluate
struct echoline_fixed_selection {};   // one fixed list, whatever the mode

inline constexpr echoline_lane_selection lane_echoline{};
inline constexpr echoline_shared_selection shared_echoline{};
inline constexpr echoline_fixed_selection fixed_echoline{};

// Lane kind: in step_mode_step, *result := &lines[lane]; otherwise nothing is stored.
// REQUIRES: 0 <= lane < 4 (the passes' line numbers).
template <class List>
void select_echoline_by_mode(echoline_lane_selection, int32_t step_mode, int32_t lane,
                             type_array::T_A<4, List>& lines, List** result) {
    if (step_mode == step_mode_step) {
        *result = &lines[lane];
    }
}

// Shared kind: in step_mode_anneal and step_mode_evaluate, *result := &shared; otherwise (also
// in step_mode_none and step_mode_step) nothing is stored.
template <class List>
void select_echoline_by_mode(echoline_shared_selection, int32_t step_mode, List& shared,
                             List** result) {
    if (step_mode == step_mode_anneal || step_mode == step_mode_evaluate) {
        *result = &shared;
    }
}

// Fixed kind: *result := &member, whatever the step mode.
template <class List>
void select_echoline_by_mode(echoline_fixed_selection, int32_t /*step_mode*/, List& member,
                             List** result) {
    *result = &member;
}

}  // namespace ai
