// The map of the net's pipelines: the selector of every level and stage that the element records
// use, with the parameters that the instance carries, and short names for the records that the
// net's passes, its release and its tests refer to.
//
// Pipelines: 1 the input cells, 13 the operant cells (the same levels 6 to 16), 2 the inner input
// of every input cell, 3 the output cells, 4 the association cells (level 3 only: the splitters),
// 5 and 6 the two sides of the splitter in every operant line cell of an output cell, 9 and 10
// the empty sides of the splitter in every operant line cell of an input cell, 11 and 12 the two
// sides of every association-cell splitter (pipeline_id names each, pipeline_composition.h). The
// same echoline machinery sits at level l in pipeline 2 and at level l + 2 in pipeline 3.
#pragma once

#include <type_traits>

#include "net/records/pipeline_composition.h"
#include "net/records/record_declarations.h"

namespace pipelines {

using PC = net_collection;

// --- parameter lists ---

// The echoline lines: 4 cells each, flag 0.
using line_params = EP<num_param<4>, bool_param<0>>;
// The futureline list's stage: 4 futureline elements.
using futureline_list_params = EP<num_param<4>>;
// The prototype banks of the output classifiers: N prototypes, starting empty.
template <int N>
using empty_bank_params = EP<num_param<N>, bool_param<1>>;
// The prototype banks of the input classifiers: N prototypes, starting spread, and the
// classification threshold they bind.
using output_cell_bank_params =
    EP<num_param<4>, bool_param<0>,
       float_param<&insightful_net__activate_all_output_classes_above_abs_val>>;
using input_cell_bank_params =
    EP<num_param<8>, bool_param<0>,
       float_param<&insightful_net__activate_all_input_classes_above_abs_val>>;

// --- association sides (pipelines 5, 6, 11, 12) ---

// Prototypes per bank of the output classifiers of a side: 4 in the operant line cells'
// splitters, 32 in the association cells'.
template <int P>
inline constexpr int side_prototypes = (P == pipeline_id::assoc_operants_side ||
                                        P == pipeline_id::assoc_inputs_side)
                                           ? 32
                                           : 4;

// The operants sides (5, 11) hold the classifiers of the operant cells' futureline elements, the
// inputs sides (6, 12) those of the input cells'.
template <int P>
inline constexpr int side_target_pipeline = (P == pipeline_id::output_line_operants_side ||
                                             P == pipeline_id::assoc_operants_side)
                                                ? pipeline_id::operant_cells
                                                : pipeline_id::input_cells;

template <int P>
using side_tag = std::conditional_t<side_target_pipeline<P> == pipeline_id::operant_cells,
                                    PC::operants__pipeline_T, PC::inputs__pipeline_T>;

template <int P>
using side_bridge_cs =
    CS<P, 1, 0, 0, 1, 0, DI, PC,
       EP<std::conditional_t<(P == pipeline_id::assoc_operants_side ||
                              P == pipeline_id::assoc_inputs_side),
                             PC::discriminant_assoc_cells__cluster, PC::output_pipeline>>>;
template <int P>
using classifier_list_cs = CS<P, 2>;
template <int P>
using output_classifier_cs = CS<P, 3>;
// The stages of an output classifier.
template <int P>
using assoc_cell_base_cs = CS<P, 3, 1, 1, 1, 0, DI, PC, EP<side_tag<P>>>;
template <int P>
using dual_som_classifier_cs = CS<P, 3, 2, 2, 1, 0, DI, PC, empty_bank_params<side_prototypes<P>>>;
template <int P>
using classifier_level_classes =
    pipeline_level_full<PC, P, 3, EC<splitter_container2>,
                        EC<ai::classifier_abstract_class, empty_bank_params<side_prototypes<P>>>>;
template <int P>
using splitter_container2_cs = CS<P, 3, 3, 0, 1, 0, classifier_level_classes<P>, PC>;
// The two prototype banks (levels 4 and 5).
template <int P, int Level>
using bank_cs = CS<P, Level, 0, 0, 1, 0, DI, PC, empty_bank_params<side_prototypes<P>>>;

// --- splitters ---

using assoc_splitter_cs = CS<pipeline_id::assoc_cells, 3, 0, 0, 1, 0, DI, PC,
                             EP<PC::io_to_operants__assoc, PC::io_to_inputs__assoc>>;
using output_line_splitter_cs =
    CS<3, 16, 0, 0, 1, 0, DI, PC, EP<PC::outputs_to_operants__assoc, PC::outputs_to_inputs__assoc>>;
using input_line_splitter_cs =
    CS<2, 14, 0, 0, 1, 0, DI, PC, EP<PC::inputs_to_operants__assoc, PC::inputs_to_inputs__assoc>>;

// --- futureline structure of the input and operant cells (P = 1 or 13) ---

template <int P>
using futureline_structure_cs = CS<P, 6>;
template <int P>
using value_ring_cs = CS<P, 7>;
template <int P>
using futureline_list_cs = CS<P, 9>;
template <int P>
using futureline_list_stage_cs = CS<P, 9, 1, 1, 1, 0, DI, PC, futureline_list_params>;
template <int P>
using futureline_element_cs = CS<P, futureline_element_level>;
// Levels 11 to 14: the four predicted cells.
template <int P, int Level>
using predicted_cell_cs = CS<P, Level>;
template <int P>
using assoc_pointer_list_cs = CS<P, 15>;
template <int P>
using assoc_pointer_cs =
    CS<P, 16, 0, 0, 1, 0, DI, PC, EP<PC::discriminant_assoc_cells__pipeline_T>>;

// --- echoline structure of an input classifier (P = 2 at level L = 4, P = 3 at L = 6) ---

template <int P>
inline constexpr int echoline_structure_level = P == pipeline_id::inner_input ? 4 : 6;

template <int P>
using input_classifier_cs = CS<P, echoline_structure_level<P> - 1>;
template <int P>
using input_classifier_bank_cs =
    CS<P, echoline_structure_level<P> - 1, 1, 1, 1, 0, DI, PC,
       std::conditional_t<P == pipeline_id::inner_input, input_cell_bank_params,
                          output_cell_bank_params>>;
template <int P>
using echoline_structure_cs = CS<P, echoline_structure_level<P>>;
template <int P>
using class_ring_cs = CS<P, echoline_structure_level<P> + 1>;
template <int P>
using echoline_lines_cs =
    CS<P, echoline_structure_level<P> + 3, 0, 0, 1, 0, DI, PC,
       std::conditional_t<P == pipeline_id::inner_input, EP<bool_param<0>, bool_param<1>>,
                          EP<bool_param<0>>>>;
template <int P>
using output_line_cs = CS<P, echoline_structure_level<P> + 4, 0, 0, 1, 0, DI, PC, line_params>;
template <int P>
using operant_output_line_cs = CS<P, echoline_structure_level<P> + 6>;
template <int P>
using operant_output_line_stage_cs =
    CS<P, echoline_structure_level<P> + 6, 1, 1, 1, 0, DI, PC, line_params>;
template <int P>
using operant_line_cs = CS<P, echoline_structure_level<P> + 8, 0, 0, 1, 0, DI, PC, line_params>;
template <int P>
using operant_line_cell_cs = CS<P, echoline_structure_level<P> + 9>;

// --- the output cell's predicted cells (pipeline 3) ---

using output_prediction_cs = CS<3, 3>;
using output_value_cs = CS<3, 4>;

// --- the root cells ---

// The input (P = 1) and operant (P = 13) cells: the indexed element, the cell record under it
// (the input cell's carries the flag bool_param<1>), and their value records.
template <int P>
using root_cell_cs = CS<P, root_cell_level>;
template <int P>
using cell_with_futurelines_cs =
    CS<P, root_cell_level, 1, 1, 1, 0, DI, PC,
       std::conditional_t<P == pipeline_id::input_cells, EP<bool_param<1>>, EP<>>>;
template <int P>
using own_value_cs = CS<P, 3>;
using input_difference_cs = CS<1, 5>;
using operant_reference_cs = CS<13, 4>;
using operant_difference_cs = CS<13, 5>;

// The input cell's inner input (pipeline 2): the bridges that hold it in place and its stages.
using classical_input_bridge_cs = CS<1, 4, 0, 0, 1, 0, DI, PC, EP<PC::classical_input_pipeline>>;
using inner_input_bridge_cs = CS<2, 1, 0, 0, 1, 0, DI, PC, EP<PC::input_pipeline, num_param<6>>>;
using annealable_input_cs = CS<2, 2>;
using inner_input_echolines_cs = CS<2, 2, 1, 1>;
using inner_input_value_cs = CS<2, 2, 2, 2>;

// The output cell and its stages.
using output_cell_cs = CS<pipeline_id::output_cells, root_cell_level>;
using output_echolines_cs = CS<3, 2, 2, 2, 1, 0, DI, PC, EP<num_param<3>>>;
using output_cell_base_cs = CS<3, 2, 3, 3>;

// --- the roots ---

using inputs_root_cs = CS<pipeline_id::input_cells, root_level>;
using outputs_root_cs = CS<pipeline_id::output_cells, root_level>;
using operants_root_cs = CS<pipeline_id::operant_cells, root_level>;
// The association-cell root names the two levels whose echoline lines the association cells
// connect (level 7 of the classical input pipeline, level 9 of the output pipeline) and the rule
// that combines an output cell's 4 lanes with an input cell's 8-lane masks.
using assoc_cells_root_cs =
    CS<pipeline_id::assoc_cells, root_level, 0, 0, 1, 0, DI, PC,
       EP<num_param<3>, num_param<3>, ai::combine_weight_vectors<4, 8>, num_param<4>,
          PC::inputs__pipeline_T, PC::classical_input_pipeline, num_param<7>,
          PC::outputs__pipeline_T, PC::output_pipeline, num_param<9>, bool_param<0>>>;

}  // namespace pipelines

// --- the records by their place in the net ---

namespace pipelines {

// Futureline structure, futureline list, value ring and futureline element of an input (P = 1)
// or operant (P = 13) cell.
template <int P>
using futureline_structure = ai::operants_delay_echoline_class<futureline_structure_cs<P>>;
template <int P>
using futureline_list = ai::operants_echoline_outputcell_a<futureline_list_cs<P>>;
template <int P>
using value_ring = ai::delay_echoline_innercell_a<value_ring_cs<P>>;
template <int P>
using futureline_element = elem_with_index_pct<futureline_element_cs<P>>;
template <int P, int Level>
using predicted_cell = ai::additive_cell_to_be_predicted_ct<predicted_cell_cs<P, Level>>;
template <int P>
using assoc_pointer_list = ai::ptr_to_oper_assoc_cell_a<assoc_pointer_list_cs<P>>;
template <int P>
using assoc_pointer = ai::ptr_to_oper_assoc_cell_base1<assoc_pointer_cs<P>>;

// The input classifier of an input cell's inner input (P = 2) or of an output cell (P = 3), its
// echoline structure and the lists of that structure.
template <int P>
using input_classifier = ai::input_classifier<input_classifier_cs<P>>;
template <int P>
using echoline_structure = ai::operant_delay_echoline_class<echoline_structure_cs<P>>;
template <int P>
using class_ring = ai::delay_echoline_innercell_a<class_ring_cs<P>>;
template <int P>
using output_line = ai::delay_echoline_outputcell_a<output_line_cs<P>>;
template <int P>
using operant_output_line = ai::delay_echoline_operant_outputcell_a<operant_output_line_cs<P>>;
template <int P>
using operant_line = ai::delay_echoline_operant_outputcell_a<operant_line_cs<P>>;
template <int P>
using operant_line_cell = ai::operant_echoline_outputcell<operant_line_cell_cs<P>>;

// The output classifiers of a side (P = 5, 6, 11, 12), their list and the splitters.
template <int P>
using output_classifier = ai::output_classifier<output_classifier_cs<P>>;
template <int P>
using classifier_list = ai::operant_assoc_cell_a<classifier_list_cs<P>>;
using assoc_splitter = splitter<assoc_splitter_cs>;
using output_line_splitter = splitter<output_line_splitter_cs>;
using input_line_splitter = splitter<input_line_splitter_cs>;

// The output cell's two predicted cells.
using output_prediction = ai::converging_cell_to_be_predicted_ct<output_prediction_cs>;
using output_value = ai::additive_cell_to_be_predicted_ct<output_value_cs>;

}  // namespace pipelines

namespace pipelines {

// A prototype bank of an output classifier of side P (Level 4 the first, 5 the second).
template <int P, int Level>
using prototype_bank = ai::som_classifier<bank_cs<P, Level>>;

// The root cells: the input cells (P = 1) and operant cells (P = 13) as list elements, the inner
// input of every input cell, and the output cells.
template <int P>
using root_cell = elem_with_index_pct<root_cell_cs<P>>;
using input_cell = root_cell<pipeline_id::input_cells>;
using operant_cell = root_cell<pipeline_id::operant_cells>;
using annealable_input = ai::simulated_annealable_input<annealable_input_cs>;
using output_cell = ai::operant_output_cell_with_echolines_ct<output_cell_cs>;

// The roots of the four pipeline structures.
using inputs_root = ai::operant_io_a<inputs_root_cs>;
using outputs_root = ai::operant_io_a<outputs_root_cs>;
using operants_root = ai::operant_cell_a<operants_root_cs>;
using assoc_cells_root = ai::discriminant_assoc_cells_entry<assoc_cells_root_cs>;

}  // namespace pipelines
