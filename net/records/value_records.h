// The value records of the net's cells: the weight vectors, the prediction accumulators, a cell's
// own value, a value with its previous value, and the value parts of the output cells' predicted
// cells (the level-4 own cell and the level-3 prediction).
//
// Constructed state: every cell value empty {0, FLT_MIN}; the flag bytes and vectors, which the
// records' inits or the net file write before anything reads them, start as zero bytes. Empty
// state (`init`): every cell value re-armed, sums and counts 0.0, flag bytes 0. The advance at
// the end of a step moves each value into its previous value (the level-3 prediction first falls
// back to its fallback value) and re-arms it.
//
// These records own no list: they keep their copy assignment, which copies every field.
// Thread safety: plain values; the net's passes serialise access to them.
#pragma once

#include <cstdint>

#include "math/aligned_array.h"
#include "math/cell_value.h"
#include "net/records/pipeline_composition.h"
#include "net/records/record_declarations.h"

namespace ai {

// A weight vector of N floats (4, 8 or 32) on a 16-byte boundary: the class vectors of the
// echolines and input classifiers, the activation weights of the output classifiers. `{}` gives
// all zeros.
template <int N>
struct weights_A : sse_vector::aligned_array<N, float, 16> {
    // Every lane := 0.0.
    void set_zero() {
        for (float& lane : this->data) {
            lane = 0.0f;
        }
    }
};

// Sets a cell value to the empty value {0, FLT_MIN}.
inline void rearm(cell_value& value) {
    value = empty_cell_value;
}

// The empty base of the prediction accumulators.
struct void_class_with_copy_constructor {};

// The prediction state of a predicted cell: the cell value in which the predictions of one step
// are blended.
template <class T>
struct prediction_state_struct_templ : void_class_with_copy_constructor {
    T state;

    void init() { rearm(state); }
};

// The l-prediction statistics of a predicted cell (K = 0 the first, K = 1 the second): an
// accumulated ratio, an accumulated blend, and the number of contributions.
template <class T, int K>
struct l_prediction_state_struct_templ : void_class_with_copy_constructor {
    float influence_sum = 0.0f;
    T prediction;
    float contribution_count = 0.0f;

    // All three empty: sum 0.0, prediction re-armed, count 0.0.
    void init() {
        influence_sum = 0.0f;
        rearm(prediction);
        contribution_count = 0.0f;
    }

    // The start of the next step: sum 0.0 and prediction re-armed; the first statistics (K = 0)
    // also restart their count, the second keep theirs, so that it counts every contribution of
    // the cell's life.
    void advance() {
        influence_sum = 0.0f;
        rearm(prediction);
        if constexpr (K == 0) {
            contribution_count = 0.0f;
        }
    }
};

// A cell's own value (level 3 of the input and operant cells).
template <class S>
struct base_cell_ct<S, 1> {
    cell_value value;

    void init() { rearm(value); }
};

// A value and its previous value: the advance at the end of a step moves the value into the
// previous value. The inner form holds the value.
template <class S>
struct cell_with_value_diff_calc_ct<S, 0> {
    cell_value value;
};

QUINDEL_DEFINE_STAGE_WRAPPER(cell_with_value_diff_calc_ct);

template <class S>
struct cell_with_value_diff_calc_ct<S, 1> : cell_with_value_diff_calc_ct__PW<S> {
    cell_value previous_value;

    // Both re-armed.
    void init() {
        rearm(this->value);
        rearm(previous_value);
    }

    // The advance at the end of a step: the value moves into the previous value and is re-armed.
    void advance() {
        previous_value = this->value;
        rearm(this->value);
    }
};

}  // namespace ai

namespace pipelines {

// The element classes of level 4 and level 3 of the output cells (pipeline 3).
using output_level4_classes =
    pipeline_level_full<net_collection, 3, 4, EC<ai::cell_to_be_predicted>,
                        EC<ai::cell_with_value_diff_calc_ct>>;
using output_level3_classes =
    pipeline_level_full<net_collection, 3, 3, EC<ai::cell_with_value_diff_calc_ct>>;

}  // namespace pipelines

namespace ai {

// The stage of a predicted cell that has no field of its own (the futureline element's,
// pipelines 1 and 13).
template <class S>
requires(S::pipeline != pipelines::pipeline_id::output_cells) struct cell_to_be_predicted<S, 0> {
};

// The output cell's own value with its previous value (pipeline 3, level 4): the value comes
// from the value stage, the previous value is this stage's.
template <class S>
requires(S::pipeline == pipelines::pipeline_id::output_cells) struct cell_to_be_predicted<S, 0>
    : cell_with_value_diff_calc_ct__PW<
          pipelines::stage_t<S, 2, 1, pipelines::output_level4_classes>> {
    cell_value previous_value;
};

QUINDEL_DEFINE_STAGE_WRAPPER(cell_to_be_predicted);

// The output cell's level-3 prediction part, fields in order: prediction (the value stage's
// value), previous prediction, `pending_prediction` (the fallback value: it stands in for the
// output cell's value while that is empty, and for the prediction while the prediction is
// empty), and a flag byte.
template <class S>
struct converging_cell_to_be_predicted_ct<S, 0>
    : cell_with_value_diff_calc_ct__PW<
          pipelines::stage_t<S, 1, 0, pipelines::output_level3_classes>> {
    cell_value previous_prediction;
};

QUINDEL_DEFINE_STAGE_WRAPPER(converging_cell_to_be_predicted_ct);

template <class S>
struct converging_cell_to_be_predicted_ct<S, 1> : converging_cell_to_be_predicted_ct__PW<S> {
    cell_value pending_prediction;
    uint8_t flag = 0;

    // The three cell values re-armed, the flag byte 0.
    void init() {
        rearm(this->value);
        rearm(this->previous_prediction);
        rearm(pending_prediction);
        flag = 0;
    }

    // The prediction (the value stage's field).
    cell_value& prediction() { return this->value; }
    const cell_value& prediction() const { return this->value; }

    // The prediction when it has a value, else the fallback value, copied whole.
    cell_value value_with_fallback() const {
        return this->value.has_value() ? this->value : pending_prediction;
    }

    // The advance at the end of a step: the prediction falls back to the fallback value, the
    // fallback value is re-armed and the flag byte cleared, then the prediction moves into the
    // previous prediction and is re-armed.
    void advance() {
        this->value = value_with_fallback();
        rearm(pending_prediction);
        flag = 0;
        this->previous_prediction = this->value;
        rearm(this->value);
    }
};

}  // namespace ai
