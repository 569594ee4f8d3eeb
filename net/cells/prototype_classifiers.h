// Prototype classifiers: classifying a value against a small set of learned prototypes, turning
// class scores into activations, and moving prototypes towards the values they are to predict.
//
// A prototype bank (`ai::som_classifier`, net/records/classifiers.h) holds N prototype cell
// values (prototype i stands for class i; its value is sum / weight) and the number in use,
// `count`. The searches run over the first count prototypes; a count read from a record bounds a
// loop only after it is clamped into [0, N] (the stored value stays as it is). Learning updates
// all N prototypes, whatever count says; nothing here changes count.
//
// The banks in the net: the input classifier of every output cell (4 prototypes, spread; its
// classification is classify_with_margin), of every input cell (8, spread; output_distribution
// with the score callback class_scores), and the two banks of every output classifier (4 or 32,
// starting empty), which learn through learn (the dual learning step).
//
// The nearest class: the first prototype whose value lies strictly nearest to the value (of
// equal distances the lower index wins). There is none when count is 0, or when no distance is
// comparable (a NaN value or NaN prototypes, an infinite value); a classification then marks no
// class at all: its vector stays all zero.
//
// Learning reads the target, a futureline element (net/cells/echolines.h): the value x of its
// first predicted cell (the windowed total of the target cell's changes) and that cell's first
// and second l-prediction states, L0 and L1. A prototype step whose correction would divide by
// zero is skipped, so that no infinity or NaN enters a prototype (or a saved net).
//
// Everything works in single precision on plain arrays; prototype values are the exact division
// of the cell value, divisions by a sum of activations use the processor's approximate
// reciprocal. Nothing allocates, locks or reports. Thread safety: none of its own; the net's step
// runs these in one thread.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <optional>

#include "math/aligned_array.h"
#include "math/cell_value.h"
#include "math/float_helpers.h"
#include "math/type_array.h"
#include "math/vector_arithmetic.h"
#include "math/vector_helpers.h"
#include "net/cells/cell_settings.h"
#include "net/records/element_records.h"

namespace ai {

// --- distribution modes of output_distribution ---

inline constexpr int32_t distribution_softmax = 0;   // exponentials normalised to sum 1
inline constexpr int32_t distribution_one_hot = -1;  // the best class (1 does the same), with
                                                     // the band when a threshold is set
inline constexpr int32_t distribution_two_way = 2;   // a logistic split between the best two

// The bank of a dual classifier that learns: it decides the learning rule.
enum class som_bank : int32_t { first = 1, second = 2 };

// --- searches ---

// The largest of values[0 .. n-1]: m starts at values[0]; for each further value, the index
// moves to it when it is strictly greater than m, and m := float_max(m, value). So the earliest
// of equal maxima wins. *index, when index is given, receives the index.
// REQUIRES: n >= 1.
float max_with_index(const float* values, int32_t n, int32_t* index);

// The 4-slot form: n = 4.
inline float max_with_index(const sse_vector::aligned_array<4, float, 16>& values,
                            int32_t* index = nullptr) {
    return max_with_index(values.data, 4, index);
}

// The positions of the largest and the second largest of 8 values: best and second start as 1
// and 0 when values[1] > values[0], else 0 and 1; then each later value that is strictly greater
// than the best moves the best to second and takes its place, else one strictly greater than the
// second takes the second's place.
void top_two_indexes(const sse_vector::aligned_array<8, float, 16>& values, int32_t* best,
                     int32_t* second);

namespace detail {

// count clamped into [0, N].
template <int N>
int32_t clamped_count(int32_t count) {
    return count < 0 ? 0 : (count > N ? N : count);
}

// The nearest of the first count prototypes to v (see above), or -1 for none.
template <int N>
int32_t nearest_prototype(const type_array::T_A<N, cell_value>& prototypes, int32_t count,
                          float v) {
    const int32_t used = clamped_count<N>(count);
    int32_t best = -1;
    float dmin = FLT_MAX;
    for (int32_t i = 0; i < used; ++i) {
        const float d = std::fabs(v - cell_value_ratio(prototypes[i]));
        if (d < dmin) {
            dmin = d;
            best = i;
        }
    }
    return best;
}

// The band: with v >= 0, every class i below count whose prototype value p satisfies
// margin <= p <= v gets 1.0; with v < 0, every such class with v <= p <= -margin. A NaN value
// marks nothing.
template <int N>
void mark_band(const type_array::T_A<N, cell_value>& prototypes, int32_t count, float v,
               float margin, sse_vector::aligned_array<N, float, 16>& mask) {
    const int32_t used = clamped_count<N>(count);
    if (v >= 0.0f) {
        for (int32_t i = 0; i < used; ++i) {
            const float p = cell_value_ratio(prototypes[i]);
            if (margin <= p && p <= v) {
                mask[i] = 1.0f;
            }
        }
    } else if (v < 0.0f) {
        for (int32_t i = 0; i < used; ++i) {
            const float p = cell_value_ratio(prototypes[i]);
            if (v <= p && p <= -margin) {
                mask[i] = 1.0f;
            }
        }
    }
}

template <int N>
void set_all(sse_vector::aligned_array<N, float, 16>& vector, float x) {
    for (int i = 0; i < N; ++i) {
        vector[i] = x;
    }
}

}  // namespace detail

// --- classification ---

// The nearest-prototype score mask over N = 4 or 8 slots: every slot -FLT_MAX, the nearest class
// 0, and every slot from count on 0. Slots beyond count cannot beat the nearest class in a
// first-maximum search (it lies below count). Returns the nearest class, -1 for none, in which
// case no slot below count is 0.
template <int N>
int32_t nearest_prototype_mask(const type_array::T_A<N, cell_value>& prototypes, int32_t count,
                               const cell_value& input,
                               sse_vector::aligned_array<N, float, 16>& scores) {
    const int32_t best = detail::nearest_prototype(prototypes, count, cell_value_ratio(input));
    detail::set_all(scores, -FLT_MAX);
    if (best >= 0) {
        scores[best] = 0.0f;
    }
    for (int32_t i = detail::clamped_count<N>(count); i < N; ++i) {
        scores[i] = 0.0f;
    }
    return best;
}

// The 0/1 class mask of a value against a 4-prototype bank: the nearest class (by the score mask
// over the bank's own count and a first-maximum search), and, when margin < FLT_MAX, every class
// below `count` in the band of margin (detail::mark_band): every class whose prototype lies on
// the value's side of zero, at least margin away from zero and no further from zero than the
// value. Without a nearest class the mask is all zero. Every caller in the net passes count 4
// and the margin insightful_net__activate_all_output_classes_above_abs_val.
template <class S>
void classify_with_margin(const cell_value& input, const som_classifier<S, 0>& classifier,
                          int32_t count, sse_vector::aligned_array<4, float, 16>& mask,
                          float margin) {
    static_assert(som_classifier<S, 0>::prototype_count == 4, "the 4-class form");
    sse_vector::aligned_array<4, float, 16> scores;
    const int32_t nearest =
        nearest_prototype_mask(classifier.prototypes, classifier.count, input, scores);
    detail::set_all(mask, 0.0f);
    if (nearest < 0) {
        return;
    }
    int32_t k = 0;
    max_with_index(scores, &k);
    if (margin < FLT_MAX) {
        detail::mark_band(classifier.prototypes, count, cell_value_ratio(input), margin, mask);
    }
    mask[k] = 1.0f;
}

// The score callback of output_distribution: the 8-slot score mask over the bank's 8
// prototypes and its own count. The two trailing floats are not read. Returns whether a nearest
// class was found. Called as class_scores(bank, input, scores, 0.0f, 0.0f).
struct class_scores_fn {
    template <class S>
    bool operator()(const som_classifier<S, 0>& classifier, const cell_value& input,
                    sse_vector::aligned_array<8, float, 16>& scores, float /*unused*/,
                    float /*unused*/) const {
        return nearest_prototype_mask(classifier.prototypes, classifier.count, input, scores) >= 0;
    }
};
inline constexpr class_scores_fn class_scores{};

namespace detail {

// Softmax over the first n of 8 slots: the slots from n on take no part (they are set below
// every candidate before the maximum and to 0 before the sum); m = the largest slot; every slot
// minus m; the first n slots replaced by their exponentials; S = the sum of the 8 slots; every
// slot times the approximate reciprocal of S. With n = 8 this is the plain softmax.
inline void softmax8(sse_vector::aligned_array<8, float, 16>& x, int32_t n) {
    for (int32_t i = n; i < 8; ++i) {
        x[i] = -FLT_MAX;
    }
    float m = 0.0f;
    sse_vector::horizontal_max8(x, &m);
    for (int i = 0; i < 8; ++i) {
        x[i] = x[i] - m;
    }
    for (int32_t i = 0; i < n; ++i) {
        x[i] = ai::exp(x[i]);
    }
    for (int32_t i = n; i < 8; ++i) {
        x[i] = 0.0f;
    }
    float sum = 0.0f;
    sse_vector::horizontal_sum8(x, &sum);
    sse_vector::multiply_scalar(x, x, approximate_reciprocal(sum));
}

// The logistic split between the best two of 8 scores: (b, c) = top_two_indexes, e =
// exp(s[c] - s[b]) (at most 1); every slot 0, then slot b := rcp(1 + e) and slot c :=
// rcp(1 + e) · e, rcp being the approximate reciprocal. The best class gets at least one half.
inline void two_way_split(sse_vector::aligned_array<8, float, 16>& x) {
    int32_t b = 0;
    int32_t c = 0;
    top_two_indexes(x, &b, &c);
    const float e = ai::exp(x[c] - x[b]);
    set_all(x, 0.0f);
    const float r = approximate_reciprocal(1.0f + e);
    x[b] = r;
    x[c] = r * e;
}

}  // namespace detail

// Turns the scores of the first n of 8 classes into the activation vector of an 8-prototype bank:
// - n <= 0: returns at once, the activations untouched;
// - the callback, called as score(classifier, input, activations, 0.0f, 0.0f), writes the 8
//   scores and returns whether there is a nearest class; without one, modes 0, 1, -1 and 2 leave
//   the activations all zero;
// - distribution_softmax: detail::softmax8 over the first n slots;
// - distribution_one_hot (or 1): k = the first maximum of the 8 scores; every slot 0; when
//   threshold < FLT_MAX, the band of classify_with_margin with threshold in place of margin, over
//   the classes below n, against the bank's prototypes; slot k := 1.0;
// - distribution_two_way: detail::two_way_split;
// - any other mode: the scores stay as the callback wrote them.
// Every call in the net passes n = 8, mode -1, class_scores and the threshold
// insightful_net__activate_all_input_classes_above_abs_val (FLT_MAX, band off): a one-hot vector
// at the prototype nearest to the value. n above 8 counts as 8.
template <class S, class ScoreCallback>
void output_distribution(const som_classifier<S, 0>& classifier, ScoreCallback&& score, int32_t n,
                         const cell_value& input,
                         sse_vector::aligned_array<8, float, 16>& activations, int32_t mode,
                         float threshold) {
    static_assert(som_classifier<S, 0>::prototype_count == 8, "the 8-class form");
    if (n <= 0) {
        return;
    }
    const int32_t candidates = n > 8 ? 8 : n;
    const bool has_class = score(classifier, input, activations, 0.0f, 0.0f);
    const bool distributes = mode == distribution_softmax || mode == distribution_one_hot ||
                             mode == 1 || mode == distribution_two_way;
    if (!has_class && distributes) {
        detail::set_all(activations, 0.0f);
        return;
    }
    switch (mode) {
        case distribution_softmax:
            detail::softmax8(activations, candidates);
            break;
        case distribution_one_hot:
        case 1: {
            int32_t k = 0;
            max_with_index(activations.data, 8, &k);
            detail::set_all(activations, 0.0f);
            if (threshold < FLT_MAX) {
                detail::mark_band(classifier.prototypes, candidates, cell_value_ratio(input),
                                  threshold, activations);
            }
            activations[k] = 1.0f;
            break;
        }
        case distribution_two_way:
            detail::two_way_split(activations);
            break;
        default:
            break;
    }
}

// --- learning ---

// The learning rule of a bank: the second bank always learns by rule 1; the first by rule 1 only
// when use_second_som is false, som_learn_residual true and som_learn_exact false, else by rule 0.
// With the compiled settings: the first bank rule 0, the second rule 1.
constexpr int32_t learning_rule(som_bank bank) {
    if (bank == som_bank::second) {
        return 1;
    }
    return (!use_second_som && som_learn_residual && !som_learn_exact) ? 1 : 0;
}

// The correction D of prototype P from the target value x, its l-prediction state L and the
// activation a. D.weight = x.weight; D.sum:
// - without som_learn_residual, rule 0: value(x) / L.contribution_count;
// - else, with som_learn_exact, rule 0 (the exact residual, the prototype's own contribution
//   added back): with q = a·x.weight + P.weight,
//   (value(x - L.prediction) + a·P.sum / q) / (L.influence_sum + 1 - a·a / q);
// - else: value(x - L.prediction) / L.influence_sum.
// x - L.prediction is the cell value subtraction (an operand without a value counts as absent).
// No correction (nullopt) when any divisor of the chosen form is zero.
template <int K>
std::optional<cell_value> compute_correction(
    int32_t rule, const cell_value& prototype, const cell_value& x,
    const l_prediction_state_struct_templ<cell_value, K>& L, float a) {
    if (!som_learn_residual && rule != 1) {
        if (x.weight == 0.0f || L.contribution_count == 0.0f) {
            return std::nullopt;
        }
        return cell_value(cell_value_ratio(x) / L.contribution_count, x.weight);
    }
    const cell_value residual = cell_value_subtract(x, L.prediction);
    if (residual.weight == 0.0f) {
        return std::nullopt;
    }
    if (som_learn_exact && rule == 0) {
        const float q = a * x.weight + prototype.weight;
        if (q == 0.0f) {
            return std::nullopt;
        }
        const float own = cell_value_ratio(cell_value(a * prototype.sum, q));
        const float divisor = L.influence_sum + 1.0f - cell_value_ratio(cell_value(a * a, q));
        if (divisor == 0.0f) {
            return std::nullopt;
        }
        return cell_value((cell_value_ratio(residual) + own) / divisor, x.weight);
    }
    if (L.influence_sum == 0.0f) {
        return std::nullopt;
    }
    return cell_value(cell_value_ratio(residual) / L.influence_sum, x.weight);
}

// The correction of prototype P towards the target futureline element: compute_correction with
// the value of the target's first predicted cell and its first l-prediction state (rule 0) or
// its second (rule 1).
template <class FuturelineElement>
std::optional<cell_value> prototype_correction(int32_t rule, const cell_value& prototype,
                                               const FuturelineElement& target, float a) {
    const auto& cell = target.first_predicted;
    if (rule == 0) {
        return compute_correction(rule, prototype, cell.value, cell.first_l_prediction, a);
    }
    return compute_correction(rule, prototype, cell.value, cell.second_l_prediction, a);
}

// Moves the bank's prototypes towards the target: for i = 0 .. N-1 in order (all N, whatever
// count says), each prototype whose activation a_i is greater than 0 (not 0, negative or NaN),
// with P its value before and D its correction (prototype_correction), r = som_learning_rate:
// - rule 0: w = P.weight, w' = w + r·a_i·D.weight, h = (w'/w - 1)·P.sum when w > FLT_MIN else 0;
//   prototype i := {(r·(r·a_i·D.sum - h) + P.sum) + h, w'};
// - rule 1: prototype i := {P.sum + r·a_i·D.sum, P.weight + a_i·D.weight} (the rate scales the
//   sum only).
// A prototype without a correction (a zero divisor) is left as it is.
// REQUIRES: target is the futureline element that the classifier predicts (a classifier whose
// target is null does not learn: its caller checks before it dereferences the target).
template <class S, class FuturelineElement, int N>
void learn_prototypes(som_classifier<S, 0>& bank, som_bank which, const FuturelineElement& target,
                      const sse_vector::aligned_array<N, float, 16>& a) {
    static_assert(som_classifier<S, 0>::prototype_count == N, "one activation per prototype");
    const int32_t rule = learning_rule(which);
    const float r = som_learning_rate;
    for (int i = 0; i < N; ++i) {
        const float activation = a[i];
        if (!(activation > 0.0f)) {
            continue;
        }
        const cell_value p = bank.prototypes[i];
        const std::optional<cell_value> d = prototype_correction(rule, p, target, activation);
        if (!d) {
            continue;
        }
        if (rule == 0) {
            const float w = p.weight;
            const float grown = w + r * activation * d->weight;
            const float h = w > FLT_MIN ? (grown / w - 1.0f) * p.sum : 0.0f;
            bank.prototypes[i] = cell_value((r * (r * activation * d->sum - h) + p.sum) + h, grown);
        } else {
            bank.prototypes[i] =
                cell_value(p.sum + r * activation * d->sum, p.weight + activation * d->weight);
        }
    }
}

// A record with the two prototype banks and the activation weights of an output classifier.
template <class C>
concept dual_som_classifier_record = requires(C& c) {
    c.first_bank.prototypes;
    c.second_bank.prototypes;
    c.activation_weights;
};

// The learning step of an output classifier towards its target: the first bank learns; then,
// with use_second_som, the second bank learns and each activation weight moves towards its
// activation, w_i := (a_i - w_i)·som_weights_rate + w_i.
template <dual_som_classifier_record Classifier, class FuturelineElement, int N>
void learn(Classifier& classifier, const FuturelineElement& target,
           const sse_vector::aligned_array<N, float, 16>& a) {
    static_assert(decltype(classifier.activation_weights)::length == N,
                  "one activation per prototype");
    learn_prototypes(classifier.first_bank, som_bank::first, target, a);
    if constexpr (use_second_som) {
        learn_prototypes(classifier.second_bank, som_bank::second, target, a);
        auto& w = classifier.activation_weights;
        for (int i = 0; i < N; ++i) {
            w[i] = (a[i] - w[i]) * som_weights_rate + w[i];
        }
    }
}

}  // namespace ai
