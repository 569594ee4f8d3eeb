// The serialize bodies of the net's element records, one per class of the records' stage chains,
// and the rules a loaded list of each kind of element must keep.
//
// Every class of a stage chain is a class of its own in the file: a complete class archives its
// stage wrapper as its base object and then its own members; a wrapper archives the next stage of
// the chain as its base object and then the members its stage adds (which the records hold in the
// stage's inner form, never archived as a class); a wrapper whose stage adds nothing has an empty
// body. A held record at the next level is archived as an object of its class. Members are
// archived in the file's order, which differs from the declaration order in a few records (the
// echoline structures archive their ring before their lines, the lines their state word last, an
// l-prediction state its prediction first, an energy table its current level before its best key,
// an energy level its values before its key, and its level not at all).
//
// A load checks, besides the lists (container_serialization.h): a ring's write position lies on
// the ring (or is -1), a prototype bank's count within its array, an energy table's value count
// is not negative, a pointer list's owner is null or the cell element that holds the list. The
// classifiers' targets, the items' `prev` links and the pointer segments' slots and owning lists
// are the contents pass's (net_file_passes.h).
//
// Thread safety: the calling thread's archive and allocation hints only.
#pragma once

#include <cstdint>
#include <type_traits>

#include "net/records/element_records.h"
#include "persistence/archive_parts.h"
#include "persistence/container_serialization.h"
#include "persistence/net_archive.h"

namespace persistence {

// --- what the file tracks ---

// The four roots, the indexed elements (input and operant cells, whose pointer lists name them
// as owners, and the futureline elements, which the classifiers target) and the splitters of the
// association-cell array, to which the pointer lists point.
template <class S>
inline constexpr bool archived_through_pointer<ai::operant_io_a<S, 1>> = true;
template <class S>
inline constexpr bool archived_through_pointer<ai::operant_cell_a<S, 1>> = true;
template <class S>
inline constexpr bool archived_through_pointer<ai::discriminant_assoc_cells_entry<S, 1>> = true;
template <class S>
inline constexpr bool archived_through_pointer<pipelines::elem_with_index_pct<S, 1>> = true;
template <class S>
inline constexpr bool archived_through_pointer<pipelines::splitter<S, 1>> =
    S::pipeline == pipelines::pipeline_id::assoc_cells;

// --- the shape of a loaded net ---

// Cells a loaded net may hold in its three list roots.
inline constexpr int32_t net_file_max_input_cells = 4;
inline constexpr int32_t net_file_max_output_cells = 4;
inline constexpr int32_t net_file_max_operant_cells = 1;

template <int32_t Min, int32_t Max, bool Numbered>
struct fixed_rule {
    static constexpr int32_t min_size = Min;
    static constexpr int32_t max_size = Max;
    static constexpr bool numbered = Numbered;
};

// Root cells (level 2) and futureline elements (level 10) carry their positions.
template <class S>
struct list_rule<pipelines::elem_with_index_pct<S, 1>>
    : fixed_rule<(S::level == pipelines::futureline_element_level ? ai::futureline_count : 0),
                 (S::level == pipelines::futureline_element_level ? ai::futureline_count
                  : S::pipeline == pipelines::pipeline_id::input_cells
                      ? net_file_max_input_cells
                      : net_file_max_operant_cells),
                 true> {};
template <class S>
struct list_rule<ai::operant_output_cell_with_echolines_ct<S, 1>>
    : fixed_rule<0, net_file_max_output_cells, true> {};
// Rings.
template <class S>
struct list_rule<ai::general_echoline_innercell<S, 1>>
    : fixed_rule<ai::echoline_ring_length, ai::echoline_ring_length, false> {};
// Output lines and operant output lines.
template <class S>
struct list_rule<ai::general_echoline_outputcell<S, 1>>
    : fixed_rule<ai::echoline_line_length, ai::echoline_line_length, false> {};
// Operant lines.
template <class S>
struct list_rule<ai::operant_echoline_outputcell<S, 1>>
    : fixed_rule<ai::echoline_line_length, ai::echoline_line_length, true> {};

// The elements of a list of an owner's class X.
template <class X>
using list_header_t = linked_list::base_linked_list<typename X::segment_type>;

}  // namespace persistence

namespace boost::serialization {

// --- empty stages ---

#define QUINDEL_EMPTY_BODY(ns, X)                                                              \
    template <class Archive, class S, class I>                                                 \
    void serialize(Archive& /*ar*/, ns::X<S, I>& /*record*/, const unsigned int /*version*/) { \
        serialize_prologue();                                                                  \
    }

QUINDEL_EMPTY_BODY(ai, operant_cell_with_futurelines__PW)
QUINDEL_EMPTY_BODY(pipelines, container_bridge__PW)
QUINDEL_EMPTY_BODY(pipelines, input_type_bridge__PW)
QUINDEL_EMPTY_BODY(ai, som_classifier__PW)
QUINDEL_EMPTY_BODY(ai, delay_echoline_class__PW)
QUINDEL_EMPTY_BODY(ai, operant_echoline_outputcells__PW)
QUINDEL_EMPTY_BODY(pipelines, splitter__PW)
QUINDEL_EMPTY_BODY(pipelines, splitter_container2__PW)
QUINDEL_EMPTY_BODY(ai, operant_output_cell_with_echolines_ct_base__PW)
QUINDEL_EMPTY_BODY(ai, discriminant_assoc_cells_entry__PW)

#undef QUINDEL_EMPTY_BODY

template <class Archive, class S>
void serialize(Archive&, ai::drop_signals<S, 1>&, const unsigned int) {
    serialize_prologue();
}

template <class Archive, class S>
void serialize(Archive&, ai::ptr_to_oper_assoc_cell_base1<S, 1>&, const unsigned int) {
    serialize_prologue();
}

template <class Archive>
void serialize(Archive&, ai::void_class_with_copy_constructor&, const unsigned int) {
    serialize_prologue();
}

// --- the root classes ---

template <class Archive, class S>
void serialize(Archive& ar, ai::operant_io_a<S, 1>& root, const unsigned int) {
    using root_type = ai::operant_io_a<S, 1>;
    serialize_prologue();
    persistence::base_part<persistence::list_header_t<root_type>>(ar, root);
}

template <class Archive, class S>
void serialize(Archive& ar, ai::operant_cell_a<S, 1>& root, const unsigned int) {
    using root_type = ai::operant_cell_a<S, 1>;
    serialize_prologue();
    persistence::base_part<persistence::list_header_t<root_type>>(ar, root);
}

template <class Archive, class S>
void serialize(Archive& ar, ai::discriminant_assoc_cells_entry<S, 1>& root, const unsigned int) {
    serialize_prologue();
    persistence::base_part<ai::discriminant_assoc_cells_entry__PW<S>>(ar, root);
    persistence::part(ar, root.splitters);
}

// --- indexed elements: input, operant and futureline cells ---

// An input or operant cell element (level 2) is, while its body loads, the element that the
// pointer lists of its futureline elements may name as their owner.
template <class Archive, class S>
void serialize(Archive& ar, pipelines::elem_with_index_pct<S, 1>& element, const unsigned int) {
    using element_type = pipelines::elem_with_index_pct<S, 1>;
    serialize_prologue();
    if constexpr (persistence::is_loading_v<Archive> && S::level == pipelines::root_cell_level) {
        const void* outer = ar.exchange_loading_cell_element(&element);
        persistence::base_part<typename element_type::record>(ar, element);
        ar.exchange_loading_cell_element(outer);
    } else {
        persistence::base_part<typename element_type::record>(ar, element);
    }
    persistence::raw(ar, element.index);
}

// The input cell without its index word.
template <class Archive, class S>
requires(S::pipeline == pipelines::pipeline_id::input_cells) void serialize(
    Archive& ar, ai::operant_cell_with_futurelines<S, 1>& cell, const unsigned int) {
    using namespace persistence;
    serialize_prologue();
    base_part<ai::operant_cell_with_futurelines__PW<S>>(ar, cell);
    part(ar, cell.own);
    part(ar, cell.classical_input);
    part(ar, cell.difference_pair);
    part(ar, cell.echoline_container);
}

// The operant cell without its index word.
template <class Archive, class S>
requires(S::pipeline == pipelines::pipeline_id::operant_cells) void serialize(
    Archive& ar, ai::operant_cell_with_futurelines<S, 1>& cell, const unsigned int) {
    using namespace persistence;
    serialize_prologue();
    base_part<ai::operant_cell_with_futurelines__PW<S>>(ar, cell);
    part(ar, cell.own);
    part(ar, cell.reference_pair);
    part(ar, cell.difference_pair);
    part(ar, cell.echoline_container);
}

template <class Archive, class S>
void serialize(Archive& ar, ai::base_cell_ct<S, 1>& cell, const unsigned int) {
    serialize_prologue();
    persistence::part(ar, cell.value);
}

// --- value records ---

template <class Archive, class S, class I>
void serialize(Archive& ar, ai::cell_with_value_diff_calc_ct__PW<S, I>& stage, const unsigned int) {
    serialize_prologue();
    persistence::part(ar, stage.value);
}

template <class Archive, class S>
void serialize(Archive& ar, ai::cell_with_value_diff_calc_ct<S, 1>& pair, const unsigned int) {
    serialize_prologue();
    persistence::base_part<ai::cell_with_value_diff_calc_ct__PW<S>>(ar, pair);
    persistence::part(ar, pair.previous_value);
}

template <class Archive, class T>
void serialize(Archive& ar, ai::prediction_state_struct_templ<T>& state, const unsigned int) {
    serialize_prologue();
    persistence::base_part<ai::void_class_with_copy_constructor>(ar, state);
    persistence::part(ar, state.state);
}

// Archived prediction, influence sum, contribution count (declared sum, prediction, count).
template <class Archive, class T, int K>
void serialize(Archive& ar, ai::l_prediction_state_struct_templ<T, K>& state, const unsigned int) {
    serialize_prologue();
    persistence::base_part<ai::void_class_with_copy_constructor>(ar, state);
    persistence::part(ar, state.prediction);
    persistence::raw(ar, state.influence_sum);
    persistence::raw(ar, state.contribution_count);
}

// --- the input cell's inner input ---

template <class Archive, class S>
void serialize(Archive& ar, pipelines::container_bridge<S, 1>& bridge, const unsigned int) {
    serialize_prologue();
    persistence::base_part<pipelines::container_bridge__PW<S>>(ar, bridge);
    persistence::part(ar, bridge.bridge);
}

template <class Archive, class S>
requires(S::pipeline == pipelines::pipeline_id::inner_input) void serialize(
    Archive& ar, pipelines::input_type_bridge<S, 1>& bridge, const unsigned int) {
    serialize_prologue();
    persistence::base_part<pipelines::input_type_bridge__PW<S>>(ar, bridge);
    persistence::part(ar, bridge.cell);
}

template <class Archive, class S>
void serialize(Archive& ar, ai::simulated_annealable_input<S, 1>& input, const unsigned int) {
    serialize_prologue();
    persistence::base_part<ai::simulated_annealable_input__PW<S>>(ar, input);
    persistence::part(ar, input.trial_value);
    persistence::part(ar, input.energy_levels);
}

template <class Archive, class S, class I>
void serialize(Archive& ar, ai::simulated_annealable_input__PW<S, I>& stage, const unsigned int) {
    serialize_prologue();
    persistence::base_part<ai::cell_with_echolines_ct__PW<pipelines::inner_input_echolines_cs>>(
        ar, stage);
    persistence::part(ar, stage.input_classifier);
}

// The inner input's value stage: the input (base), then the previous input.
template <class Archive, class S, class I>
requires(S::pipeline == pipelines::pipeline_id::inner_input) void serialize(
    Archive& ar, ai::cell_with_echolines_ct__PW<S, I>& stage, const unsigned int) {
    serialize_prologue();
    persistence::base_part<ai::cell_with_value_diff_calc_ct__PW<pipelines::inner_input_value_cs>>(
        ar, stage);
    persistence::part(ar, stage.previous_value);
}

// --- input classifiers and prototype banks ---

template <class Archive, class Bank>
void serialize_bank(Archive& ar, Bank& bank) {
    using namespace persistence;
    part(ar, bank.prototypes);
    raw(ar, bank.count);
    if constexpr (is_loading_v<Archive>) {
        net_iarchive::require(bank.count >= 0 && bank.count <= Bank::prototype_count,
                              "a prototype count beyond its array");
    }
}

template <class Archive, class S>
void serialize(Archive& ar, ai::input_classifier<S, 1>& classifier, const unsigned int) {
    serialize_prologue();
    persistence::base_part<ai::input_classifier__PW<S>>(ar, classifier);
    persistence::part(ar, classifier.echolines);
}

template <class Archive, class S, class I>
void serialize(Archive& ar, ai::input_classifier__PW<S, I>& stage, const unsigned int) {
    serialize_prologue();
    persistence::base_part<
        ai::som_classifier__PW<pipelines::input_classifier_bank_cs<S::pipeline>>>(ar, stage);
    serialize_bank(ar, stage);
}

template <class Archive, class S>
void serialize(Archive& ar, ai::som_classifier<S, 1>& bank, const unsigned int) {
    serialize_prologue();
    persistence::base_part<ai::som_classifier__PW<S>>(ar, bank);
    serialize_bank(ar, bank);
}

// --- echoline structures, rings and lines ---

// The ring before the lines.
template <class Archive, class S>
void serialize(Archive& ar, ai::operant_delay_echoline_class<S, 1>& structure, const unsigned int) {
    serialize_prologue();
    persistence::base_part<ai::delay_echoline_class__PW<pipelines::stage_t<S, 1>>>(ar, structure);
    persistence::part(ar, structure.ring);
    persistence::part(ar, structure.lines);
}

// The value ring before the futureline list.
template <class Archive, class S>
void serialize(Archive& ar, ai::operants_delay_echoline_class<S, 1>& structure,
               const unsigned int) {
    serialize_prologue();
    persistence::base_part<ai::delay_echoline_class__PW<pipelines::stage_t<S, 1>>>(ar, structure);
    persistence::part(ar, structure.ring);
    persistence::part(ar, structure.futurelines);
}

template <class Archive, class S>
void serialize(Archive& ar, ai::delay_echoline_innercell_a<S, 1>& ring, const unsigned int) {
    using namespace persistence;
    serialize_prologue();
    base_part<ai::delay_echoline_innercell_a__PW<S>>(ar, ring);
    raw(ar, ring.write_position);
    if constexpr (is_loading_v<Archive>) {
        net_iarchive::require(
            ring.write_position >= -1 && ring.write_position < ai::echoline_ring_length,
            "a write position off its ring");
    }
}

template <class Archive, class S, class I>
void serialize(Archive& ar, ai::delay_echoline_innercell_a__PW<S, I>& ring, const unsigned int) {
    using ring_type = ai::delay_echoline_innercell_a__PW<S, I>;
    serialize_prologue();
    persistence::base_part<persistence::list_header_t<ring_type>>(ar, ring);
}

template <class Archive, class S>
void serialize(Archive& ar, ai::general_echoline_innercell<S, 1>& cell, const unsigned int) {
    serialize_prologue();
    persistence::part(ar, cell.value);
}

// The lines, then the state word.
template <class Archive, class S>
void serialize(Archive& ar, ai::operant_echoline_outputcells<S, 1>& lines, const unsigned int) {
    serialize_prologue();
    persistence::base_part<ai::operant_echoline_outputcells__PW<S>>(ar, lines);
    persistence::part(ar, lines.output_lines);
    persistence::part(ar, lines.operant_output_line);
    persistence::part(ar, lines.operant_lines);
    auto state = static_cast<int32_t>(lines.outputcells_state);
    persistence::raw(ar, state);
    lines.outputcells_state = static_cast<ai::outputcells_state_t>(state);
}

template <class Archive, class S>
void serialize(Archive& ar, ai::delay_echoline_outputcell_a<S, 1>& line, const unsigned int) {
    serialize_prologue();
    persistence::base_part<ai::delay_echoline_outputcell_a__PW<S>>(ar, line);
}

template <class Archive, class S>
void serialize(Archive& ar, ai::delay_echoline_operant_outputcell_a<S, 1>& line,
               const unsigned int) {
    serialize_prologue();
    persistence::base_part<ai::operant_outputcell_line_base<S>>(ar, line);
}

template <class Archive, class S>
void serialize(Archive& ar, ai::operants_echoline_outputcell_a<S, 1>& futurelines,
               const unsigned int) {
    serialize_prologue();
    persistence::base_part<
        ai::delay_echoline_outputcell_a__PW<pipelines::futureline_list_stage_cs<S::pipeline>>>(
        ar, futurelines);
}

template <class Archive, class S, class I>
void serialize(Archive& ar, ai::delay_echoline_outputcell_a__PW<S, I>& line, const unsigned int) {
    using line_type = ai::delay_echoline_outputcell_a__PW<S, I>;
    serialize_prologue();
    persistence::base_part<persistence::list_header_t<line_type>>(ar, line);
}

template <class Archive, class S, class I>
void serialize(Archive& ar, ai::general_echoline_outputcell_with_assoc_line_a__PW<S, I>& line,
               const unsigned int) {
    using line_type = ai::general_echoline_outputcell_with_assoc_line_a__PW<S, I>;
    serialize_prologue();
    persistence::base_part<persistence::list_header_t<line_type>>(ar, line);
}

template <class Archive, class S>
void serialize(Archive& ar, ai::general_echoline_outputcell<S, 1>& cell, const unsigned int) {
    serialize_prologue();
    persistence::base_part<ai::general_echoline_outputcell__PW<S>>(ar, cell);
}

// The payload of a line cell, and the value of a predicted cell.
template <class Archive, class S, class I>
void serialize(Archive& ar, ai::general_echoline_outputcell__PW<S, I>& stage, const unsigned int) {
    serialize_prologue();
    persistence::part(ar, stage.value);
}

template <class Archive, class S>
void serialize(Archive& ar, ai::operant_echoline_outputcell<S, 1>& cell, const unsigned int) {
    serialize_prologue();
    persistence::base_part<
        ai::general_echoline_outputcell_with_assoc_line__PW<pipelines::stage_t<S, 1>>>(ar, cell);
}

// The class vector and the splitter (base), then the index word that closes the element.
template <class Archive, class S, class I>
void serialize(Archive& ar, ai::general_echoline_outputcell_with_assoc_line__PW<S, I>& stage,
               const unsigned int) {
    serialize_prologue();
    persistence::base_part<ai::cell_with_assoc_line_ct<pipelines::stage_t<S, 2>>>(ar, stage);
    persistence::raw(ar, stage.index);
}

template <class Archive, class S>
void serialize(Archive& ar, ai::cell_with_assoc_line_ct<S, 1>& cell, const unsigned int) {
    serialize_prologue();
    persistence::base_part<ai::cell_with_assoc_line_ct__PW<S>>(ar, cell);
    persistence::part(ar, cell.splitter);
}

template <class Archive, class S, class I>
void serialize(Archive& ar, ai::cell_with_assoc_line_ct__PW<S, I>& stage, const unsigned int) {
    serialize_prologue();
    persistence::base_part<ai::general_echoline_outputcell__PW<pipelines::stage_t<S, 4>>>(ar,
                                                                                          stage);
}

// --- splitters, bridges and output classifiers ---

template <class Archive, class S>
void serialize(Archive& ar, pipelines::splitter<S, 1>& splitter, const unsigned int) {
    serialize_prologue();
    persistence::base_part<pipelines::splitter__PW<S>>(ar, splitter);
    persistence::part(ar, splitter.operants_side);
    persistence::part(ar, splitter.inputs_side);
}

template <class Archive, class S>
requires(S::pipeline != pipelines::pipeline_id::inner_input) void serialize(
    Archive& ar, pipelines::input_type_bridge<S, 1>& bridge, const unsigned int) {
    serialize_prologue();
    persistence::base_part<pipelines::input_type_bridge__PW<S>>(ar, bridge);
    persistence::part(ar, bridge.classifiers);
}

template <class Archive, class S>
void serialize(Archive& ar, ai::operant_assoc_cell_a<S, 1>& list, const unsigned int) {
    using list_type = ai::operant_assoc_cell_a<S, 1>;
    serialize_prologue();
    persistence::base_part<persistence::list_header_t<list_type>>(ar, list);
}

template <class Archive, class S>
void serialize(Archive& ar, ai::output_classifier<S, 1>& classifier, const unsigned int) {
    serialize_prologue();
    persistence::base_part<ai::output_classifier__PW<S>>(ar, classifier);
}

template <class Archive, class S, class I>
void serialize(Archive& ar, ai::output_classifier__PW<S, I>& stage, const unsigned int) {
    serialize_prologue();
    persistence::base_part<ai::assoc_cell_base__PW<pipelines::assoc_cell_base_cs<S::pipeline>>>(
        ar, stage);
}

// The two banks (base), then the activation weights.
template <class Archive, class S, class I>
void serialize(Archive& ar, ai::assoc_cell_base__PW<S, I>& stage, const unsigned int) {
    serialize_prologue();
    persistence::base_part<
        ai::dual_som_classifier__PW<pipelines::dual_som_classifier_cs<S::pipeline>>>(ar, stage);
    persistence::part(ar, stage.activation_weights);
}

template <class Archive, class S, class I>
void serialize(Archive& ar, ai::dual_som_classifier__PW<S, I>& stage, const unsigned int) {
    serialize_prologue();
    persistence::base_part<
        pipelines::splitter_container2__PW<pipelines::splitter_container2_cs<S::pipeline>>>(ar,
                                                                                            stage);
    persistence::part(ar, stage.first_bank);
    persistence::part(ar, stage.second_bank);
}

template <class Archive, int N>
void serialize(Archive& ar, ai::weights_A<N>& weights, const unsigned int) {
    serialize_prologue();
    persistence::base_part<sse_vector::aligned_array<N, float, 16>>(ar, weights);
}

// --- the output cell ---

template <class Archive, class S>
void serialize(Archive& ar, ai::operant_output_cell_with_echolines_ct<S, 1>& cell,
               const unsigned int) {
    serialize_prologue();
    persistence::base_part<ai::operant_output_cell_with_echolines_ct__PW<S>>(ar, cell);
    persistence::part(ar, cell.alternative_value);
    persistence::part(ar, cell.energy_levels);
}

template <class Archive, class S, class I>
void serialize(Archive& ar, ai::operant_output_cell_with_echolines_ct__PW<S, I>& stage,
               const unsigned int) {
    serialize_prologue();
    persistence::base_part<ai::cell_with_echolines_ct<pipelines::output_echolines_cs>>(ar, stage);
    persistence::raw(ar, stage.index);
}

template <class Archive, class S>
requires(S::pipeline == pipelines::pipeline_id::output_cells) void serialize(
    Archive& ar, ai::cell_with_echolines_ct<S, 1>& cell, const unsigned int) {
    serialize_prologue();
    persistence::base_part<ai::cell_with_echolines_ct__PW<S>>(ar, cell);
    persistence::part(ar, cell.input_classifier);
}

// The output cell's own cell, then its prediction part.
template <class Archive, class S, class I>
requires(S::pipeline == pipelines::pipeline_id::output_cells) void serialize(
    Archive& ar, ai::cell_with_echolines_ct__PW<S, I>& stage, const unsigned int) {
    serialize_prologue();
    persistence::base_part<
        ai::operant_output_cell_with_echolines_ct_base__PW<pipelines::output_cell_base_cs>>(ar,
                                                                                            stage);
    persistence::part(ar, stage.value_cell);
    persistence::part(ar, stage.prediction_cell);
}

// --- predicted cells ---

template <class Archive, class S>
void serialize(Archive& ar, ai::additive_cell_to_be_predicted_ct<S, 1>& cell, const unsigned int) {
    serialize_prologue();
    persistence::base_part<ai::additive_cell_to_be_predicted_ct__PW<S>>(ar, cell);
    persistence::part(ar, cell.prediction_state);
    persistence::part(ar, cell.first_l_prediction);
    persistence::part(ar, cell.second_l_prediction);
}

// Levels 11 to 13: the value. Level 14: the value, then the association-cell pointer list.
// The output cell's own cell: its value and previous value, then its flag byte.
template <class Archive, class S, class I>
void serialize(Archive& ar, ai::additive_cell_to_be_predicted_ct__PW<S, I>& stage,
               const unsigned int) {
    serialize_prologue();
    persistence::base_part<ai::predicted_cell_base<S>>(ar, stage);
    if constexpr (S::pipeline == pipelines::pipeline_id::output_cells) {
        persistence::raw(ar, stage.flag);
    } else if constexpr (S::level == pipelines::fourth_predicted_cell_level) {
        persistence::part(ar, stage.assoc_cells);
    }
}

template <class Archive, class S, class I>
void serialize(Archive& ar, ai::cell_with_assoc_cell_ptr__PW<S, I>& stage, const unsigned int) {
    serialize_prologue();
    persistence::base_part<ai::general_echoline_outputcell__PW<pipelines::stage_t<S, 2>>>(ar,
                                                                                          stage);
}

// The output cell's own cell: value (base), previous value. The futureline element's stage adds
// nothing.
template <class Archive, class S, class I>
void serialize(Archive& ar, ai::cell_to_be_predicted__PW<S, I>& stage, const unsigned int) {
    serialize_prologue();
    if constexpr (S::pipeline == pipelines::pipeline_id::output_cells) {
        persistence::base_part<ai::cell_with_value_diff_calc_ct__PW<
            pipelines::stage_t<S, 2, 1, pipelines::output_level4_classes>>>(ar, stage);
        persistence::part(ar, stage.previous_value);
    }
}

template <class Archive, class S>
void serialize(Archive& ar, ai::converging_cell_to_be_predicted_ct<S, 1>& cell,
               const unsigned int) {
    serialize_prologue();
    persistence::base_part<ai::converging_cell_to_be_predicted_ct__PW<S>>(ar, cell);
    persistence::part(ar, cell.pending_prediction);
    persistence::raw(ar, cell.flag);
}

template <class Archive, class S, class I>
void serialize(Archive& ar, ai::converging_cell_to_be_predicted_ct__PW<S, I>& stage,
               const unsigned int) {
    serialize_prologue();
    persistence::base_part<ai::cell_with_value_diff_calc_ct__PW<
        pipelines::stage_t<S, 1, 0, pipelines::output_level3_classes>>>(ar, stage);
    persistence::part(ar, stage.previous_prediction);
}

// --- futureline elements and their pointer lists ---

template <class Archive, class S>
void serialize(Archive& ar, ai::operants_echoline_outputcell<S, 1>& cell, const unsigned int) {
    serialize_prologue();
    persistence::base_part<ai::operants_echoline_outputcell__PW<S>>(ar, cell);
    persistence::part(ar, cell.first_predicted);
    persistence::part(ar, cell.second_predicted);
    persistence::part(ar, cell.third_predicted);
    persistence::part(ar, cell.fourth_predicted);
}

template <class Archive, class S, class I>
void serialize(Archive& ar, ai::operants_echoline_outputcell__PW<S, I>& stage, const unsigned int) {
    serialize_prologue();
    persistence::base_part<ai::cell_to_be_predicted__PW<pipelines::stage_t<S, 2>>>(ar, stage);
    persistence::raw(ar, stage.claimed);
}

// The pointer list, then its owner; the class has no body of its own beyond that of the pointer
// list with owner, whose class the file names only where an owning-list pointer carries one.
// The owner is null in the running net, and a save writes null. A load takes null or a reference
// to the cell element whose body is loading, the one that holds the list, and installs null
// either way; a reference to any other object, a new object or another class is refused.
template <class Archive, class S>
void serialize(Archive& ar, ai::ptr_to_oper_assoc_cell_a<S, 1>& list, const unsigned int) {
    using namespace persistence;
    using pointer_list =
        linked_list::segmented_linked_list_customsize__with_container_obj_ptr__base1<
            pipelines::assoc_pointer<S::pipeline>>;
    serialize_prologue();
    base_part<pointer_list>(ar, list);
    if constexpr (is_loading_v<Archive>) {
        decltype(list.owner) named = nullptr;
        link(ar, named, link_role::reference_or_null);
        net_iarchive::require(named == nullptr || named == ar.loading_cell_element(),
                              "an owner other than the cell element that holds the list");
        list.owner = nullptr;
    } else {
        serialize_null_owner(ar, list.owner);
    }
}

// --- energy levels ---

// Levels, value count, lowest level, current level, best key.
template <class Archive>
void serialize(Archive& ar, ai::operant_input_energy_levels_struct& table, const unsigned int) {
    using namespace persistence;
    serialize_prologue();
    part(ar, table.levels);
    raw(ar, table.values_per_level);
    raw(ar, table.lowest_level);
    raw(ar, table.current_level);
    raw(ar, table.best_key);
    if constexpr (is_loading_v<Archive>) {
        net_iarchive::require(table.values_per_level >= 0, "a negative value count");
    }
}

// The values, then the key; the level is not archived (a loaded level reads 0.0).
template <class Archive>
void serialize(Archive& ar, ai::operant_input_energy_level_struct& level, const unsigned int) {
    serialize_prologue();
    persistence::part(ar, level.values);
    persistence::raw(ar, level.key);
}

}  // namespace boost::serialization
