// The composition of the pipelines: every selector is its own type, so the twins of the operants
// and inputs sides and of pipelines 1 and 13 stay distinct; every record is built on the stage
// wrappers that give its stages their identity in the net file; each instance carries the
// parameters that the net fixes for it; the records that own nested lists cannot be copied; and
// the fields of the records lie in their order.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <type_traits>

#include "net/records/element_records.h"

// A namespace of this file's own: its using-directive reaches no other test file that
// compiles in the same batch.
namespace pipeline_composition_test {
namespace {

using namespace pipelines;

// distinct is true only when the two arguments are different types, so if one selector became an
// alias of its twin, the static_assert would fail at compile time.
template <class A, class B>
inline constexpr bool distinct = !std::is_same_v<A, B>;

// --- twins stay distinct ---

static_assert(distinct<output_classifier<5>, output_classifier<6>>);
// The operants sides 5 and 11 and the inputs sides 6 and 12 are checked in pairs. The target_type
// assertions further down show which side each number belongs to.
static_assert(distinct<output_classifier<11>, output_classifier<12>>);
static_assert(distinct<classifier_list<5>, classifier_list<6>>);
// Pipeline 1 feeds the input cells and pipeline 13 feeds the operant cells, as
// cell_with_futurelines_cs<1> and <13> show below. Their futureline records must therefore not
// merge.
static_assert(distinct<futureline_element<1>, futureline_element<13>>);
static_assert(distinct<futureline_structure<1>, futureline_structure<13>>);
static_assert(distinct<value_ring<1>, value_ring<13>>);
static_assert(distinct<assoc_pointer_list<1>, assoc_pointer_list<13>>);
// A predicted cell is selected by its pipeline and by its level, so each argument on its own must
// yield a new type.
static_assert(distinct<predicted_cell<1, 11>, predicted_cell<13, 11>>);
static_assert(distinct<predicted_cell<1, 11>, predicted_cell<1, 12>>);
// The bank's second argument changes the type even where the prototype count is the same:
// prototype_bank<5, 4> and <6, 5> both report 4 prototypes below.
static_assert(distinct<prototype_bank<5, 4>, prototype_bank<5, 5>>);
static_assert(distinct<prototype_bank<5, 4>, prototype_bank<6, 4>>);
// The same wrapper template over cell selectors that differ only in the pipeline must still give
// two types.
static_assert(distinct<ai::general_echoline_outputcell__PW<CS<1, 11, 1, 1>>,
                       ai::general_echoline_outputcell__PW<CS<13, 11, 1, 1>>>);
// The same holds for a bank wrapper whose selectors differ only in the side.
static_assert(
    distinct<ai::som_classifier__PW<bank_cs<11, 4>>, ai::som_classifier__PW<bank_cs<12, 4>>>);
static_assert(distinct<assoc_cell_base_cs<5>, assoc_cell_base_cs<6>>);
// The side tag groups the sides rather than the selectors: 5 and 11 share one tag, while 5 and 6
// get different ones.
static_assert(std::is_same_v<side_tag<5>, side_tag<11>> && distinct<side_tag<5>, side_tag<6>>);
// The complete class and its inner form are two types.
static_assert(distinct<ai::som_classifier<bank_cs<5, 4>, 1>, ai::som_classifier<bank_cs<5, 4>, 0>>);
// A parameter changes the type: the same level with other parameters is another class.
static_assert(distinct<CS<3, 10>, output_line_cs<3>>);

// --- stage chains ---

template <class Base, class Derived>
inline constexpr bool stage_of = std::is_base_of_v<Base, Derived>;

// Futureline element: the element over its cell, the cell's wrapper, the flag stage.
template <int P>
constexpr bool futureline_chain() {
    using element = futureline_element<P>;
    using cell = ai::operants_echoline_outputcell<CS<P, 10, 1, 1>>;
    // stage_of is std::is_base_of_v, so an indirect base also passes. The flag stage is checked at
    // CS arguments 2, 2, while the cell's own wrapper is checked at 1, 1.
    return stage_of<cell, element> &&
           stage_of<ai::operants_echoline_outputcell__PW<CS<P, 10, 1, 1>>, element> &&
           stage_of<ai::cell_to_be_predicted__PW<CS<P, 10, 2, 2>>, element>;
}
// Both futureline pipelines must build the same chain of stages.
static_assert(futureline_chain<1>() && futureline_chain<13>());

// Predicted cells: levels 11 to 13 on the value stage, level 14 on the pointer stage.
static_assert(stage_of<ai::additive_cell_to_be_predicted_ct__PW<CS<1, 12>>, predicted_cell<1, 12>>);
static_assert(
    stage_of<ai::general_echoline_outputcell__PW<CS<1, 12, 1, 1>>, predicted_cell<1, 12>>);
// At level 14 the pointer stage replaces the value accumulator stage that levels 11 to 13 use.
static_assert(stage_of<ai::cell_with_assoc_cell_ptr__PW<CS<13, 14, 1, 1>>, predicted_cell<13, 14>>);
// At level 14 the echoline wrapper sits at CS arguments 2, 2.
static_assert(
    stage_of<ai::general_echoline_outputcell__PW<CS<13, 14, 2, 2>>, predicted_cell<13, 14>>);
// The negative check ensures that the 1, 1 form used at levels 11 to 13 is not also a base of the
// level 14 cell.
static_assert(
    !stage_of<ai::general_echoline_outputcell__PW<CS<13, 14, 1, 1>>, predicted_cell<13, 14>>);

// The output cell's predicted cells, under the level's list of element classes.
static_assert(stage_of<ai::cell_to_be_predicted__PW<CS<3, 4, 1, 0, 1, 0, output_level4_classes>>,
                       output_value>);
// These stages are selected with the level's list of element classes as the last CS argument. A
// selector without that list would name another class and would fail this check.
static_assert(
    stage_of<ai::cell_with_value_diff_calc_ct__PW<CS<3, 4, 2, 1, 1, 0, output_level4_classes>>,
             output_value>);
// The converging stage is checked with the two-argument selector CS<3, 3>. The value-diff stage is
// checked with the full selector and the level 3 class list.
static_assert(stage_of<ai::converging_cell_to_be_predicted_ct__PW<CS<3, 3>>, output_prediction>);
static_assert(
    stage_of<ai::cell_with_value_diff_calc_ct__PW<CS<3, 3, 1, 0, 1, 0, output_level3_classes>>,
             output_prediction>);

// Output classifiers: classifier, base, dual banks, the empty container stage.
template <int P>
constexpr bool classifier_chain() {
    using c = output_classifier<P>;
    // Each output classifier must rest on four wrappers, all parameterised by the same side P: its
    // own, the association base, the dual SOM banks and the container stage.
    return stage_of<ai::output_classifier__PW<CS<P, 3>>, c> &&
           stage_of<ai::assoc_cell_base__PW<assoc_cell_base_cs<P>>, c> &&
           stage_of<ai::dual_som_classifier__PW<dual_som_classifier_cs<P>>, c> &&
           stage_of<splitter_container2__PW<splitter_container2_cs<P>>, c>;
}
// All four sides are checked, operants and inputs alike.
static_assert(classifier_chain<5>() && classifier_chain<6>() && classifier_chain<11>() &&
              classifier_chain<12>());

// Lists and rings on their stage wrappers.
static_assert(stage_of<ai::delay_echoline_innercell_a__PW<CS<2, 5>>, class_ring<2>>);
static_assert(stage_of<ai::delay_echoline_outputcell_a__PW<futureline_list_stage_cs<13>>,
                       futureline_list<13>>);
static_assert(stage_of<ai::delay_echoline_outputcell_a__PW<output_line_cs<3>>, output_line<3>>);
static_assert(stage_of<ai::delay_echoline_outputcell_a__PW<operant_output_line_stage_cs<2>>,
                       operant_output_line<2>>);
static_assert(stage_of<ai::general_echoline_outputcell_with_assoc_line_a__PW<CS<3, 14, 1, 1>>,
                       operant_line<3>>);
static_assert(stage_of<ai::delay_echoline_class__PW<CS<1, 6, 1, 1>>, futureline_structure<1>>);
static_assert(stage_of<ai::delay_echoline_class__PW<CS<3, 6, 1, 1>>, echoline_structure<3>>);
// Here the complete outputcells class, not a record alias, is checked to derive from its own
// wrapper.
static_assert(stage_of<ai::operant_echoline_outputcells__PW<echoline_lines_cs<2>>,
                       ai::operant_echoline_outputcells<echoline_lines_cs<2>>>);

// Operant line cells: index stage, splitter stage (complete), lane-vector stage.
template <int P, int L>
constexpr bool operant_line_cell_chain() {
    using c = operant_line_cell<P>;
    // The splitter stage is checked both as the complete class and as its wrapper. The lane-vector
    // stage uses a third set of CS arguments, 4, 4.
    return stage_of<ai::general_echoline_outputcell_with_assoc_line__PW<CS<P, L, 1, 1>>, c> &&
           stage_of<ai::cell_with_assoc_line_ct<CS<P, L, 2, 2>>, c> &&
           stage_of<ai::cell_with_assoc_line_ct__PW<CS<P, L, 2, 2>>, c> &&
           stage_of<ai::general_echoline_outputcell__PW<CS<P, L, 4, 4>>, c>;
}
// Pipeline 2 is checked at level 13 and pipeline 3 at level 15. The level is a template argument
// here because the two pipelines place their line cells differently.
static_assert(operant_line_cell_chain<2, 13>() && operant_line_cell_chain<3, 15>());

// Input classifiers on their bank's wrapper; splitters and bridges on theirs.
static_assert(stage_of<ai::input_classifier__PW<CS<3, 5>>, input_classifier<3>>);
// Each input classifier must derive from its bank's SOM wrapper as well as from its own
// input-classifier wrapper.
static_assert(stage_of<ai::som_classifier__PW<input_classifier_bank_cs<3>>, input_classifier<3>>);
static_assert(stage_of<ai::som_classifier__PW<input_classifier_bank_cs<2>>, input_classifier<2>>);
static_assert(stage_of<splitter__PW<assoc_splitter_cs>, assoc_splitter>);
static_assert(
    stage_of<input_type_bridge__PW<side_bridge_cs<11>>, input_type_bridge<side_bridge_cs<11>>>);

// A wrapper adds no field.
static_assert(sizeof(ai::som_classifier__PW<bank_cs<11, 4>>) ==
              sizeof(ai::som_classifier<inner_t<bank_cs<11, 4>>, 0>));
static_assert(sizeof(ai::output_classifier__PW<CS<5, 3>>) ==
              sizeof(ai::output_classifier<inner_t<CS<5, 3>>, 0>));

// Root cells: the input and operant cells on their cell record's wrapper, the inner input on its
// value stage, the output cell on its three stages.
static_assert(
    stage_of<ai::operant_cell_with_futurelines__PW<cell_with_futurelines_cs<1>>, input_cell>);
static_assert(
    stage_of<ai::operant_cell_with_futurelines__PW<cell_with_futurelines_cs<13>>, operant_cell>);
// Both root cells rest on the same wrapper template but are built from different pipeline
// selectors, so they must stay two types.
static_assert(distinct<input_cell, operant_cell>);
static_assert(stage_of<ai::simulated_annealable_input__PW<annealable_input_cs>, annealable_input>);
// The annealable input must reach the echoline stage and the value-diff stage through the inner
// input's own selectors.
static_assert(stage_of<ai::cell_with_echolines_ct__PW<inner_input_echolines_cs>, annealable_input>);
static_assert(
    stage_of<ai::cell_with_value_diff_calc_ct__PW<inner_input_value_cs>, annealable_input>);
static_assert(stage_of<ai::operant_output_cell_with_echolines_ct__PW<output_cell_cs>, output_cell>);
// The output cell must have the echolines stage both as the complete class and as its wrapper.
static_assert(stage_of<ai::cell_with_echolines_ct<output_echolines_cs>, output_cell>);
static_assert(stage_of<ai::cell_with_echolines_ct__PW<output_echolines_cs>, output_cell>);
static_assert(
    stage_of<ai::operant_output_cell_with_echolines_ct_base__PW<output_cell_base_cs>, output_cell>);
static_assert(stage_of<container_bridge__PW<classical_input_bridge_cs>,
                       container_bridge<classical_input_bridge_cs>>);
static_assert(stage_of<input_type_bridge__PW<inner_input_bridge_cs>,
                       input_type_bridge<inner_input_bridge_cs>>);
static_assert(
    stage_of<ai::discriminant_assoc_cells_entry__PW<assoc_cells_root_cs>, assoc_cells_root>);
// A size of 1 is the minimum for a complete C++ object, so this wrapper declares no data members.
static_assert(sizeof(ai::operant_cell_with_futurelines__PW<cell_with_futurelines_cs<13>>) == 1);

// --- parameters ---

template <class Bank>
constexpr bool bank(int prototypes, bool starts_empty) {
    // bank reads two static members of the bank type, so every check below is a compile-time
    // constant.
    return Bank::prototype_count == prototypes && Bank::starts_empty == starts_empty;
}
// The operants and inputs output banks keep 4 prototypes for sides 5 and 6 and 32 prototypes for
// sides 11 and 12, whatever the bank's second argument. All of them start empty.
static_assert(bank<prototype_bank<5, 4>>(4, true) && bank<prototype_bank<6, 5>>(4, true));
static_assert(bank<prototype_bank<11, 4>>(32, true) && bank<prototype_bank<12, 5>>(32, true));
// The input classifiers' banks do not start empty, and they keep 4 prototypes on pipeline 3 and 8
// on pipeline 2.
static_assert(bank<input_classifier<3>>(4, false) && bank<input_classifier<2>>(8, false));

// The input classifiers' banks bind the classification thresholds by address.
static_assert(ep_slot_t<2, input_classifier_bank_cs<3>::params>::address ==
              &insightful_net__activate_all_output_classes_above_abs_val);
// Note the crossing: pipeline 3's input bank takes the output-classes threshold, and pipeline 2's
// takes the input-classes threshold.
static_assert(ep_slot_t<2, input_classifier_bank_cs<2>::params>::address ==
              &insightful_net__activate_all_input_classes_above_abs_val);
// These comparisons compile only if both thresholds can be used in constant expressions.
static_assert(insightful_net__activate_all_output_classes_above_abs_val == 0.25f);
static_assert(insightful_net__activate_all_input_classes_above_abs_val == FLT_MAX);

// Sides: the operants sides target the operant cells, the inputs sides the input cells.
static_assert(std::is_same_v<output_classifier<5>::target_type, futureline_element<13>>);
static_assert(std::is_same_v<output_classifier<11>::target_type, futureline_element<13>>);
static_assert(std::is_same_v<output_classifier<6>::target_type, futureline_element<1>>);
static_assert(std::is_same_v<output_classifier<12>::target_type, futureline_element<1>>);

// --- copies: records that own nested lists cannot be copied ---

template <class T>
inline constexpr bool not_copyable =
    !std::is_copy_assignable_v<T> && !std::is_copy_constructible_v<T>;

// not_copyable requires both copy construction and copy assignment to be unavailable. A record
// that deleted only one of them would fail here.
static_assert(not_copyable<futureline_element<1>> && not_copyable<futureline_structure<13>>);
static_assert(not_copyable<predicted_cell<1, 14>> && not_copyable<assoc_pointer_list<13>>);
static_assert(not_copyable<value_ring<1>> && not_copyable<class_ring<3>>);
static_assert(not_copyable<output_line<2>> && not_copyable<operant_output_line<3>> &&
              not_copyable<operant_line<3>>);
// Pipeline 3's operant line cell cannot be copied, unlike pipeline 2's, which keeps its copy
// assignment below.
static_assert(not_copyable<operant_line_cell<3>> && not_copyable<output_line_splitter>);
static_assert(not_copyable<assoc_splitter> && not_copyable<classifier_list<12>>);
static_assert(not_copyable<echoline_structure<2>> && not_copyable<input_classifier<3>>);

// The root cells own echoline containers and futureline lists, so every root cell kind is checked
// here.
static_assert(not_copyable<input_cell> && not_copyable<output_cell> && not_copyable<operant_cell> &&
              not_copyable<annealable_input>);
static_assert(not_copyable<inputs_root> && not_copyable<outputs_root> &&
              not_copyable<operants_root> && not_copyable<assoc_cells_root>);
// Both energy level records are included.
static_assert(not_copyable<ai::operant_input_energy_level_struct> &&
              not_copyable<ai::operant_input_energy_levels_struct>);

// Records without lists keep their copy assignment.
static_assert(std::is_copy_assignable_v<output_classifier<11>>);
static_assert(std::is_copy_assignable_v<prototype_bank<5, 4>>);
static_assert(std::is_copy_assignable_v<predicted_cell<1, 11>>);
static_assert(std::is_copy_assignable_v<output_value> &&
              std::is_copy_assignable_v<output_prediction>);
// Pipeline 2's operant line cell is copy assignable, whereas pipeline 3's is listed as not
// copyable above.
static_assert(std::is_copy_assignable_v<operant_line_cell<2>>);
// Ring cells and line cells used as list elements are copy assignable.
static_assert(std::is_copy_assignable_v<ai::general_echoline_innercell<CS<1, 8>>>);
static_assert(std::is_copy_assignable_v<ai::general_echoline_outputcell<CS<3, 11>>>);

// --- field order ---

template <class A, class B>
bool before(const A& a, const B& b) {
    // The addresses are compared as integers because the two fields have different types. For
    // non-static members of the same access, a later declaration lies at a higher address, so a
    // reordered field flips the result.
    return reinterpret_cast<uintptr_t>(&a) < reinterpret_cast<uintptr_t>(&b);
}

TEST(RecordFieldOrder, FuturelineElementHoldsFlagFourCellsThenIndex) {
    // Each comparison below links two neighbours, so the chain fixes the full order from the flag
    // to the index.
    auto* e = new futureline_element<13>();
    EXPECT_TRUE(before(e->claimed, e->first_predicted));
    EXPECT_TRUE(before(e->first_predicted, e->second_predicted));
    EXPECT_TRUE(before(e->second_predicted, e->third_predicted));
    EXPECT_TRUE(before(e->third_predicted, e->fourth_predicted));
    EXPECT_TRUE(before(e->fourth_predicted, e->index));
    // The fourth cell is larger than the others: it also holds the pointer list.
    EXPECT_GT(sizeof(e->fourth_predicted), sizeof(e->third_predicted));
    // Created with new above, so it is freed here.
    delete e;
}

TEST(RecordFieldOrder, PredictedCellsHoldValueAccumulatorsInOrder) {
    // predicted_cell<1, 14> is the level that holds assoc_cells, so the chain covers the pointer
    // list between the value and the prediction state.
    predicted_cell<1, 14> c;
    EXPECT_TRUE(before(c.value, c.assoc_cells));
    EXPECT_TRUE(before(c.assoc_cells, c.prediction_state));
    EXPECT_TRUE(before(c.prediction_state, c.first_l_prediction));
    EXPECT_TRUE(before(c.first_l_prediction, c.second_l_prediction));
    output_value v;
    // The output cell's value and prediction records each keep their previous value ahead of the
    // flag or pending value.
    EXPECT_TRUE(before(v.value, v.previous_value));
    EXPECT_TRUE(before(v.previous_value, v.flag));
    EXPECT_TRUE(before(v.flag, v.prediction_state));
    output_prediction p;
    EXPECT_TRUE(before(p.value, p.previous_prediction));
    EXPECT_TRUE(before(p.previous_prediction, p.pending_prediction));
    EXPECT_TRUE(before(p.pending_prediction, p.flag));
}

TEST(RecordFieldOrder, ClassifiersAndEcholineRecordsHoldTheirFieldsInOrder) {
    auto* c = new output_classifier<11>();
    // Both banks come before the activation weights and the target pointer. Within a bank, the
    // prototypes precede the count.
    EXPECT_TRUE(before(c->first_bank, c->second_bank));
    EXPECT_TRUE(before(c->second_bank, c->activation_weights));
    EXPECT_TRUE(before(c->activation_weights, c->target));
    EXPECT_TRUE(before(c->first_bank.prototypes, c->first_bank.count));
    delete c;

    // The walk descends from the classifier through echolines and lines down to the operant lines,
    // checking each level in declaration order.
    auto* ic = new input_classifier<3>();
    EXPECT_TRUE(before(ic->prototypes, ic->count));
    EXPECT_TRUE(before(ic->count, ic->class_mask));
    EXPECT_TRUE(before(ic->class_mask, ic->echolines));
    EXPECT_TRUE(before(ic->echolines.lines, ic->echolines.ring));
    auto& lines = ic->echolines.lines;
    EXPECT_TRUE(before(lines.outputcells_state, lines.output_lines));
    EXPECT_TRUE(before(lines.output_lines, lines.operant_output_line));
    EXPECT_TRUE(before(lines.operant_output_line, lines.operant_lines));
    delete ic;

    // The futureline list precedes its ring.
    futureline_structure<1> f;
    EXPECT_TRUE(before(f.futurelines, f.ring));

    // Within the splitter, the operants side lies before the inputs side.
    operant_line_cell<3> cell;
    EXPECT_TRUE(before(cell.value, cell.splitter));
    EXPECT_TRUE(before(cell.splitter, cell.index));
    EXPECT_TRUE(before(cell.splitter.operants_side, cell.splitter.inputs_side));
}

TEST(RecordFieldOrder, RootCellsHoldTheirFieldsInOrder) {
    auto* in = new input_cell();
    // The accessors must return references into the cell. If they returned values, before would
    // compare the addresses of temporaries.
    EXPECT_TRUE(before(in->trial_input(), in->input()));
    EXPECT_TRUE(before(in->input(), in->previous_input()));
    EXPECT_TRUE(before(in->previous_input(), in->input_classifier()));
    EXPECT_TRUE(before(in->input_classifier(), in->trial_value()));
    EXPECT_TRUE(before(in->trial_value(), in->energy_levels()));
    EXPECT_TRUE(before(in->energy_levels(), in->input_difference()));
    EXPECT_TRUE(before(in->input_difference(), in->previous_input_difference()));
    EXPECT_TRUE(before(in->previous_input_difference(), in->echoline_container));
    EXPECT_TRUE(before(in->echoline_container, in->index));
    delete in;

    auto* out = new output_cell();
    EXPECT_TRUE(before(out->value(), out->previous_value()));
    // The output cell's value stage flag is reached as a field and lies between the previous value
    // and the pending value.
    EXPECT_TRUE(before(out->previous_value(), out->value_cell.flag));
    EXPECT_TRUE(before(out->value_cell.flag, out->pending_value()));
    EXPECT_TRUE(before(out->pending_value(), out->prediction()));
    EXPECT_TRUE(before(out->prediction(), out->previous_prediction()));
    EXPECT_TRUE(before(out->previous_prediction(), out->pending_prediction()));
    EXPECT_TRUE(before(out->pending_prediction(), out->input_classifier));
    EXPECT_TRUE(before(out->input_classifier, out->index));
    // The index is not the last field here: the alternative value and the energy levels follow it.
    EXPECT_TRUE(before(out->index, out->alternative_value));
    EXPECT_TRUE(before(out->alternative_value, out->energy_levels));
    delete out;

    // operant_cell is built on the stack, unlike the other two root cells, which are created with
    // new.
    operant_cell op;
    EXPECT_TRUE(before(op.value(), op.reference()));
    EXPECT_TRUE(before(op.reference(), op.previous_reference()));
    EXPECT_TRUE(before(op.previous_reference(), op.difference()));
    EXPECT_TRUE(before(op.difference(), op.previous_difference()));
    EXPECT_TRUE(before(op.previous_difference(), op.echoline_container));
    EXPECT_TRUE(before(op.echoline_container, op.index));

    ai::operant_input_energy_levels_struct t;
    // The table keeps its level list first and the scalars after it. A single level keeps its key
    // ahead of its level and values.
    EXPECT_TRUE(before(t.levels, t.values_per_level));
    EXPECT_TRUE(before(t.values_per_level, t.lowest_level));
    EXPECT_TRUE(before(t.lowest_level, t.best_key));
    EXPECT_TRUE(before(t.best_key, t.current_level));
    ai::operant_input_energy_level_struct l;
    EXPECT_TRUE(before(l.key, l.level));
    EXPECT_TRUE(before(l.level, l.values));
}

}  // namespace
}  // namespace pipeline_composition_test
