// The association passes of the input annealer and their selection by step mode and flag.
//
// The classifiers of one splitter predict into distinct targets (a list holds at most one
// classifier per target cell, and the two lists target different populations), so their
// prediction loops are independent chains of accumulations: the passes run them side by side,
// four classifiers to the four lanes of an SSE register, each lane doing exactly the operations
// of the one-classifier loop on its own target in the same order (the same IEEE operations, so
// the same bits). The annealer runs these passes thousands of times per decision, and the
// one-classifier loop waits on every accumulation's division before the next can start. A
// splitter whose classifiers do not have distinct targets (only a damaged net file could bring
// that) takes the one-classifier loop.
#include "net/cells/association_passes.h"

#include <emmintrin.h>
#include <xmmintrin.h>

#include <cstring>

namespace ai {

namespace {

static_assert(use_second_som, "the lanes accumulate both banks");

// One classifier of a splitter as the lanes read it: its two prototype banks and its activation
// weights, and the prediction state of its target's predicted cell that the step mode selects.
struct prediction_lane {
    const cell_value* first;
    const cell_value* second;
    const float* weights;
    cell_value* state;
};

constexpr int32_t lane_width = 4;
constexpr int32_t prototype_count = 32;

// More classifiers than this in one splitter take the one-classifier loop.
constexpr int32_t max_splitter_lanes = 16;

// What an unused lane reads and accumulates into: prototypes {0, 1} with weights 0, whose sums
// stay finite and touch no other lane.
constexpr cell_value unit_prototypes[prototype_count] = {
    {0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f},
    {0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f},
    {0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f},
    {0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f},
    {0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f},
    {0.0f, 1.0f}, {0.0f, 1.0f}};
constexpr float zero_weights[prototype_count] = {};

// The classifiers of a list with a target, appended to the lanes in list order; false when
// they do not fit.
template <class List>
bool gather_lanes(List& list, int32_t step_mode, prediction_lane* lanes, int32_t& count) {
    bool fits = true;
    linked_list::for_each_element(list, [&](auto& classifier) {
        if (classifier.target == nullptr) {
            return;
        }
        if (count == max_splitter_lanes) {
            fits = false;
            return;
        }
        cell_value* state = step_mode == step_mode_anneal
                                ? &classifier.target->second_predicted.prediction_state.state
                                : &classifier.target->third_predicted.prediction_state.state;
        lanes[count++] = prediction_lane{&classifier.first_bank.prototypes[0],
                                         &classifier.second_bank.prototypes[0],
                                         &classifier.activation_weights[0], state};
    });
    return fits;
}

bool distinct_targets(const prediction_lane* lanes, int32_t count) {
    for (int32_t i = 1; i < count; ++i) {
        for (int32_t j = 0; j < i; ++j) {
            if (lanes[i].state == lanes[j].state) {
                return false;
            }
        }
    }
    return true;
}

// The sums and the weights of entry k of four lanes' prototype banks.
inline void load_prototypes(const cell_value* const* banks, int32_t k, __m128& sums,
                            __m128& weights) {
    // Lane i's prototype k, its sum and weight in the two low lanes.
    const auto pair = [banks, k](int32_t i) {
        double bits;
        std::memcpy(&bits, &banks[i][k], sizeof bits);
        return _mm_castpd_ps(_mm_set_sd(bits));
    };
    const __m128 lanes01 = _mm_unpacklo_ps(pair(0), pair(1));  // s0 s1 w0 w1
    const __m128 lanes23 = _mm_unpacklo_ps(pair(2), pair(3));  // s2 s3 w2 w3
    sums = _mm_movelh_ps(lanes01, lanes23);
    weights = _mm_movehl_ps(lanes23, lanes01);
}

// cell_value_blend (p, state, x) in every lane: weight p.weight·x + state.weight, sum
// (v(state) + v(p)·x) × that weight.
inline void blend_lanes(__m128 p_sums, __m128 p_weights, __m128 x, __m128& sums, __m128& weights) {
    const __m128 w = _mm_add_ps(_mm_mul_ps(p_weights, x), weights);
    const __m128 scaled = _mm_mul_ps(_mm_div_ps(p_sums, p_weights), x);
    sums = _mm_mul_ps(_mm_add_ps(_mm_div_ps(sums, weights), scaled), w);
    weights = w;
}

// The prediction loop of up to four classifiers with distinct targets, side by side: for k = 0
// .. 31 with a_k > 0, every lane accumulates its first prototype k with (1 − w_k)·a_k, then its
// second with a_k·w_k, as add_to_prediction_state does.
void predict_lanes(const prediction_lane* lanes, int32_t count, const activations_t<32>& a) {
    const cell_value* first[lane_width];
    const cell_value* second[lane_width];
    const float* weights[lane_width];
    cell_value unused[lane_width];
    cell_value* states[lane_width];
    for (int32_t i = 0; i < lane_width; ++i) {
        unused[i] = cell_value(0.0f, 1.0f);
        const bool used = i < count;
        first[i] = used ? lanes[i].first : unit_prototypes;
        second[i] = used ? lanes[i].second : unit_prototypes;
        weights[i] = used ? lanes[i].weights : zero_weights;
        states[i] = used ? lanes[i].state : &unused[i];
    }
    __m128 sums = _mm_setr_ps(states[0]->sum, states[1]->sum, states[2]->sum, states[3]->sum);
    __m128 state_weights =
        _mm_setr_ps(states[0]->weight, states[1]->weight, states[2]->weight, states[3]->weight);
    const __m128 one = _mm_set1_ps(1.0f);
    for (int32_t k = 0; k < prototype_count; ++k) {
        const float activation = a[k];
        if (!(activation > 0.0f)) {
            continue;
        }
        const __m128 act = _mm_set1_ps(activation);
        const __m128 w = _mm_setr_ps(weights[0][k], weights[1][k], weights[2][k], weights[3][k]);
        __m128 p_sums;
        __m128 p_weights;
        load_prototypes(first, k, p_sums, p_weights);
        blend_lanes(p_sums, p_weights, _mm_mul_ps(_mm_sub_ps(one, w), act), sums, state_weights);
        load_prototypes(second, k, p_sums, p_weights);
        blend_lanes(p_sums, p_weights, _mm_mul_ps(act, w), sums, state_weights);
    }
    alignas(16) float out_sums[lane_width];
    alignas(16) float out_weights[lane_width];
    _mm_store_ps(out_sums, sums);
    _mm_store_ps(out_weights, state_weights);
    for (int32_t i = 0; i < count; ++i) {
        *lanes[i].state = cell_value(out_sums[i], out_weights[i]);
    }
}

// Every classifier of the splitter, operants list first, adds its prediction with the
// activations a into its target's predicted cell of the step mode.
void predict_splitter(pipelines::assoc_splitter& splitter, const activations_t<32>& a,
                      int32_t step_mode) {
    if (step_mode == step_mode_anneal || step_mode == step_mode_evaluate) {
        prediction_lane lanes[max_splitter_lanes];
        int32_t count = 0;
        if (gather_lanes(splitter.operants_side.classifiers, step_mode, lanes, count) &&
            gather_lanes(splitter.inputs_side.classifiers, step_mode, lanes, count) &&
            distinct_targets(lanes, count)) {
            for (int32_t i = 0; i < count; i += lane_width) {
                predict_lanes(lanes + i, count - i < lane_width ? count - i : lane_width, a);
            }
            return;
        }
    }
    add_to_predictions(splitter.operants_side.classifiers, a, step_mode);
    add_to_predictions(splitter.inputs_side.classifiers, a, step_mode);
}

}  // namespace

template <int Variant>
void assoc_cells_pass(pipelines::assoc_cells_root& entry, pipelines::outputs_root& outputs,
                      pipelines::inputs_root& inputs, int32_t step_mode) {
    for_each_activated_splitter<assoc_pass_shape<Variant>>(
        entry, outputs, inputs, step_mode,
        [step_mode](pipelines::assoc_splitter& splitter, const activations_t<32>& a,
                    int32_t /*l*/) { predict_splitter(splitter, a, step_mode); });
}

template void assoc_cells_pass<1>(pipelines::assoc_cells_root&, pipelines::outputs_root&,
                                  pipelines::inputs_root&, int32_t);
template void assoc_cells_pass<2>(pipelines::assoc_cells_root&, pipelines::outputs_root&,
                                  pipelines::inputs_root&, int32_t);
template void assoc_cells_pass<3>(pipelines::assoc_cells_root&, pipelines::outputs_root&,
                                  pipelines::inputs_root&, int32_t);
template void assoc_cells_pass<4>(pipelines::assoc_cells_root&, pipelines::outputs_root&,
                                  pipelines::inputs_root&, int32_t);
template void assoc_cells_pass<5>(pipelines::assoc_cells_root&, pipelines::outputs_root&,
                                  pipelines::inputs_root&, int32_t);

void select_assoc_pass(pipelines::assoc_cells_root& entry, pipelines::outputs_root& outputs,
                       pipelines::inputs_root& inputs, int32_t step_mode, bool flag) {
    const auto m = static_cast<uint32_t>(step_mode);
    if (m > static_cast<uint32_t>(step_mode_evaluate)) {
        return;
    }
    switch (static_cast<int32_t>(m)) {
        case step_mode_step:
            assoc_cells_pass<1>(entry, outputs, inputs, step_mode);
            break;
        case step_mode_evaluate:
            if (flag) {
                assoc_cells_pass<4>(entry, outputs, inputs, step_mode);
            } else {
                assoc_cells_pass<5>(entry, outputs, inputs, step_mode);
            }
            break;
        default:  // step_mode_anneal, step_mode_none
            if (assoc_first_output_element) {
                return;
            }
            if (flag) {
                assoc_cells_pass<2>(entry, outputs, inputs, step_mode);
            } else {
                assoc_cells_pass<3>(entry, outputs, inputs, step_mode);
            }
            break;
    }
}

}  // namespace ai
