// The prototype banks (`ai::som_classifier`) and the output classifiers (`ai::output_classifier`)
// of the association cells.
//
// A prototype bank, fields in order: N prototypes (cell values) and the number in use. It starts
// in one of two forms, fixed by its instance's flag parameter:
// - spread (flag 0, the input classifiers): count N, prototype i = {i × c, 1.0} with c the float
//   nearest to 1 / (N − 1) and the product taken in float, so the values run from 0 to exactly 1;
// - empty (flag 1, the output classifiers): count N, every prototype {0, FLT_MIN}, to be filled
//   by learning.
//
// An output classifier (CS<5,3>, CS<6,3> with N = 4; CS<11,3>, CS<12,3> with N = 32), fields in
// order: first bank, second bank, N activation weights, and `target`, the futureline element it
// predicts (whose `claimed` flag byte starts the element). The operants sides (5, 11) target the
// operant cells' futureline elements, the inputs sides (6, 12) the input cells'. Constructed: the
// prototypes re-armed, counts and weights zero bytes, target null. Empty (`init`): both banks in
// the empty form, every weight 0.0, target null. The learning pass that appends a classifier
// sets its target; the net file carries the target, so a loaded classifier has it back. Nothing
// here dereferences a target, and a null target must never be dereferenced by any pass.
//
// A classifier owns no list: it keeps its copy assignment (every field, the target as an
// address). Thread safety: the learning passes append classifiers under the net's lock; the step
// passes read and write them without one.
#pragma once

#include <cstdint>

#include "math/cell_value.h"
#include "math/type_array.h"
#include "net/records/pipeline_levels.h"
#include "net/records/record_declarations.h"
#include "net/records/record_statistics.h"
#include "net/records/value_records.h"

namespace ai {

// The prototypes and the number in use.
template <class S>
struct som_classifier<S, 0> {
    using params = typename S::params;
    static constexpr int prototype_count = pipelines::ep_slot_t<0, params>::value;
    static constexpr bool starts_empty = pipelines::ep_slot_t<1, params>::value;

    type_array::T_A<prototype_count, cell_value> prototypes;
    int32_t count = 0;

    // The bank's starting form (see above).
    void init_prototypes() {
        count = prototype_count;
        if constexpr (starts_empty) {
            for (cell_value& prototype : prototypes.data) {
                rearm(prototype);
            }
        } else {
            const float step = 1.0f / static_cast<float>(prototype_count - 1);
            for (int i = 0; i < prototype_count; ++i) {
                prototypes[i] = cell_value(static_cast<float>(i) * step, 1.0f);
            }
        }
    }
};

QUINDEL_DEFINE_STAGE_WRAPPER(som_classifier);

// A prototype bank of an output classifier (levels 4 and 5 of pipelines 5, 6, 11, 12).
template <class S>
struct som_classifier<S, 1> : som_classifier__PW<S> {};

}  // namespace ai

namespace pipelines {

// The stage of the output classifiers that adds nothing.
template <class S>
struct splitter_container2<S, 0> {};

QUINDEL_DEFINE_STAGE_WRAPPER(splitter_container2);

}  // namespace pipelines

namespace ai {

// The two prototype banks.
template <class S>
struct dual_som_classifier<S, 0>
    : pipelines::splitter_container2__PW<pipelines::splitter_container2_cs<S::pipeline>> {
    som_classifier<pipelines::bank_cs<S::pipeline, 4>> first_bank;
    som_classifier<pipelines::bank_cs<S::pipeline, 5>> second_bank;
};

QUINDEL_DEFINE_STAGE_WRAPPER(dual_som_classifier);

// The banks and the activation weights.
template <class S>
struct assoc_cell_base<S, 0>
    : dual_som_classifier__PW<pipelines::dual_som_classifier_cs<S::pipeline>> {
    weights_A<pipelines::side_prototypes<S::pipeline>> activation_weights{};
};

QUINDEL_DEFINE_STAGE_WRAPPER(assoc_cell_base);

template <class S>
struct output_classifier<S, 0> : assoc_cell_base__PW<pipelines::assoc_cell_base_cs<S::pipeline>> {};

QUINDEL_DEFINE_STAGE_WRAPPER(output_classifier);

template <class S>
struct output_classifier<S, 1> : output_classifier__PW<S> {
    // Classifiers per segment: an 8192-byte budget over 112 bytes (N = 4) or 672 bytes (N = 32).
    static constexpr int segment_capacity = pipelines::side_prototypes<S::pipeline> == 32 ? 12 : 73;

    using target_type = pipelines::futureline_element<pipelines::side_target_pipeline<S::pipeline>>;

    target_type* target = nullptr;

    // Both banks empty, every activation weight 0.0, no target.
    void init() {
        this->first_bank.init_prototypes();
        this->second_bank.init_prototypes();
        this->activation_weights.set_zero();
        target = nullptr;
        pipelines::count(pipelines::statistics.classifiers_constructed);
    }

    // Owns nothing.
    void destroy() { pipelines::count(pipelines::statistics.classifiers_destroyed); }
};

}  // namespace ai
