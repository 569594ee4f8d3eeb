// Echolines and predicted cells: the per-cell work that keeps windowed sums of an input or
// operant cell's recent changes, and accumulates into the cell's predicted cells what the
// classifiers predict for those windows.
//
// The records (net/records), p = 1 (input cells) or 13 (operant cells):
// - the value ring `ai::delay_echoline_innercell_a` CS<p,7>: N cell values (33 as built) and the
//   write position, -1 after the init and every reset (nothing pushed), else in [0, N); the entry
//   at the position is the newest, the one d places back was pushed d pushes earlier;
// - the futureline list CS<p,9>: four futureline elements; element k is the window of the
//   newest 2^k pushes (1, 2, 4, 8), and the elements the classifiers of line number k predict;
// - in each futureline element, four predicted cells `ai::additive_cell_to_be_predicted_ct`
//   (first_predicted .. fourth_predicted): a value, a prediction state and two l-prediction
//   states. The first cell's value is the element's echoline value.
//
// One robot step, per cell: the caller pushes the cell's change (push_value), then at once
// updates the echolines from the same ring (update_echolines). As long as every push is followed
// by one update, element k holds, sum by sum and weight by weight, the total of the newest 2^k
// ring entries, so that its value is the weighted mean change over that window. Empty entries
// add their FLT_MIN weight, which the subtraction 2^k pushes later takes away again.
//
// Predictions: a predicting caller hands each prototype, as a prototype_record with its
// activation, to the predicted cell of the target element that its step mode selects
// (accumulate_for_step_mode; the step modes are named in net/records/prediction_walks.h). Within a
// step the predictions only add up; the net's advance at the end of the step settles them.
//
// Every operation works in single precision in the order written, allocates nothing and reports
// nothing. Thread safety: none of its own; the operations run in the thread of the controller's
// step, under its lock.
#pragma once

#include <cfloat>
#include <cmath>
#include <concepts>
#include <cstdint>

#include "linked_list/list_iterator.h"
#include "math/cell_value.h"
#include "net/cells/cell_settings.h"
#include "net/records/element_records.h"
#include "net/records/prediction_walks.h"

namespace ai {

// A window total whose weight (or, failing that, whose sum) is smaller in magnitude than this is
// treated as noise: the weight clears the whole value, the sum only itself.
inline constexpr float echoline_clamp_threshold = 0.0004f;

// One prototype of a predicting classifier, as the accumulations take it: the prototype of the
// first bank, that of the second bank (the empty value when use_second_som is false), and the
// classifier's weight w of that prototype between the two banks.
struct prototype_record {
    cell_value first;
    cell_value second;
    float w;
};

namespace detail {

// x mod n, taken into [0, n). REQUIRES: n > 0.
inline int32_t ring_index(int64_t x, int32_t n) {
    const int64_t r = x % n;
    return static_cast<int32_t>(r < 0 ? r + n : r);
}

// 2^k with k taken modulo 32: the length of window k.
inline int64_t window_length(uint32_t k) {
    return int64_t{1} << (k % 32u);
}

// The clamp of a window total: |w| < threshold empties the value; otherwise |s| < threshold
// clears the sum and keeps the weight. Both tests are strict, and a NaN is never clamped.
inline void clamp_window_total(float& s, float& w) {
    if (std::fabs(w) < echoline_clamp_threshold) {
        s = 0.0f;
        w = FLT_MIN;
    } else if (std::fabs(s) < echoline_clamp_threshold) {
        s = 0.0f;
    }
}

}  // namespace detail

// --- the value ring ---

// The ring's write position d entries back: position - d, plus the entry count when that is
// negative (a single wrap). With d = 0 it turns the position -1 (nothing pushed yet) into N - 1.
template <class S>
int32_t position_back(const delay_echoline_innercell_a<S, 1>& ring, int32_t d) {
    int32_t p = ring.write_position - d;
    if (p < 0) {
        p += ring.size();
    }
    return p;
}

// Advances the write position by one (from N - 1 to 0; from -1 to 0) and stores the value there,
// sum and weight unchanged. A ring without entries is left as it is.
// REQUIRES: -1 <= write position < entry count (as built, or as the net file's loader checks).
template <class S>
requires std::same_as<echoline_payload_t<S::pipeline>, cell_value>
void push_value(delay_echoline_innercell_a<S, 1>& ring, const cell_value* value) {
    const int32_t n = ring.size();
    if (n == 0) {
        return;
    }
    int32_t p = ring.write_position + 1;
    if (p == n) {
        p = 0;
    }
    ring.write_position = p;
    ring.at(p)->value = *value;
}

// Moves every element's window on by the entry just pushed: the k-th element from the head (k =
// 0, 1, ...) gains the newest entry (the one at the write position; entry N - 1 while the
// position is -1) and loses the entry 2^k places back, its sum and weight added and subtracted as
// plain floats, the window total clamped after each of the two steps (see
// echoline_clamp_threshold), and the result stored as the element's echoline value. An empty
// list, or a ring without entries, changes nothing; the ring itself is never changed.
// REQUIRES: -1 <= write position < entry count.
template <class S, class FuturelineList>
void update_echolines(const delay_echoline_innercell_a<S, 1>& ring, FuturelineList& futurelines) {
    const int32_t n = ring.size();
    if (n == 0) {
        return;
    }
    bool at_end = true;
    linked_list::segmented_linked_list_iterator<FuturelineList> it(&futurelines, &at_end);
    if (at_end) {
        return;
    }
    const int32_t p = position_back(ring, 0);
    const cell_value newest = ring.at_uncached(p)->value;
    for (uint32_t k = 0; !at_end; ++k) {
        cell_value& total = it.current(false, false)->first_predicted.value;
        float s = total.sum + newest.sum;
        float w = total.weight + newest.weight;
        detail::clamp_window_total(s, w);
        const int32_t q = detail::ring_index(p - detail::window_length(k), n);
        const cell_value& leaving = ring.at_uncached(q)->value;
        s = s - leaving.sum;
        w = w - leaving.weight;
        detail::clamp_window_total(s, w);
        total = cell_value(s, w);
        it.advance(&at_end);
    }
}

// The parameter hook of a futureline list: walks the list from head to end; the per-element hook
// is empty, so nothing changes.
template <class S>
void net_changed(operants_echoline_outputcell_a<S, 1>& futurelines) {
    linked_list::for_each_element(futurelines, [](auto& /*element*/) {});
}

// --- the predicted cells ---

// Accumulates one prototype into the cell's prediction state: the first prototype value with
// factor (1 - w)·a, then, with use_second_som, the second with factor a·w (each the cell value
// blend: the state's value grows by factor × value, its weight by factor × weight).
template <class S>
void add_to_prediction_state(additive_cell_to_be_predicted_ct<S, 1>& cell,
                             const prototype_record& p, float a) {
    cell.prediction_state.state.accumulate(p.first, (1.0f - p.w) * a);
    if constexpr (use_second_som) {
        cell.prediction_state.state.accumulate(p.second, a * p.w);
    }
}

// One l-prediction contribution of a prototype value r with activation a against a target of
// weight b: with d = a·b + r.weight, the influence sum grows by (a·a) / d, the prediction takes
// the blend of {a·r.sum, d} (its weight grows by d, its value by (a·r.sum) / d), and the
// contribution count grows by 1. A contribution whose divisor d is zero is skipped whole, so that
// no infinity or NaN enters the state (and the learning that reads it).
template <int K>
void accumulate(l_prediction_state_struct_templ<cell_value, K>& state, const cell_value& r, float a,
                float b) {
    const float d = a * b + r.weight;
    if (d == 0.0f) {
        return;
    }
    state.influence_sum = state.influence_sum + (a * a) / d;
    state.prediction.accumulate(cell_value(a * r.sum, d), 1.0f);
    state.contribution_count = state.contribution_count + 1.0f;
}

// Accumulates one prototype into the cell's two l-prediction states, against the weight of the
// cell's value: the first state with the first prototype value, then, with use_second_som, the
// second state with the second value.
template <class S>
void add_to_l_predictions(additive_cell_to_be_predicted_ct<S, 1>& cell, const prototype_record& p,
                          float a) {
    const float b = cell.value.weight;
    accumulate(cell.first_l_prediction, p.first, a, b);
    if constexpr (use_second_som) {
        accumulate(cell.second_l_prediction, p.second, a, b);
    }
}

// Hands one prototype with activation a to the predicted cell of the futureline element that the
// step mode selects: step_mode_step the first cell (prediction state and l-prediction states),
// step_mode_anneal the second and step_mode_evaluate the third (prediction state only); any other
// mode changes nothing. The fourth cell is never a target.
template <class FuturelineElement>
void accumulate_for_step_mode(FuturelineElement& target, const prototype_record& p, float a,
                              int32_t step_mode) {
    switch (step_mode) {
        case step_mode_step:
            add_to_prediction_state(target.first_predicted, p, a);
            add_to_l_predictions(target.first_predicted, p, a);
            break;
        case step_mode_anneal:
            add_to_prediction_state(target.second_predicted, p, a);
            break;
        case step_mode_evaluate:
            add_to_prediction_state(target.third_predicted, p, a);
            break;
        default:
            break;
    }
}

}  // namespace ai
