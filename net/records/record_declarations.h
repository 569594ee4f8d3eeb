// The names of the net's element record templates, declared once with their default arguments so
// that the record headers can refer to each other's instances in any order, and the one rule by
// which every element record takes part in a segmented list.
//
// Each class takes a selector (pipeline_composition.h) and a second argument, 1 for the complete
// class and 0 for its inner form. A wrapper `X__PW<S>` is the stage wrapper of X over the inner
// form X<inner_t<S>, 0>; it holds no field of its own.
//
// An element record (a type that a segmented list holds) says three things about itself:
//   static constexpr int segment_capacity;  elements per segment, a constant of the type
//   void init();                            the empty state of a slot taken into use
//   void destroy();                         releases the lists nested in the element
// and the list glue below turns them into the list's element row.
#pragma once

#include <concepts>

#include "linked_list/element_traits.h"
#include "net/records/pipeline_composition.h"

// Declares the class template X<S, Complete = 1> and its stage wrapper X__PW<S, Inner>.
#define QUINDEL_DECLARE_STAGE(ns, X)                              \
    namespace ns {                                                \
    template <class S, int Complete = 1>                          \
    struct X;                                                     \
    template <class S, class Inner = X<pipelines::inner_t<S>, 0>> \
    struct X##__PW;                                               \
    }

// Declares a class template X<S, Complete = 1> that has no stage wrapper.
#define QUINDEL_DECLARE_RECORD(ns, X)    \
    namespace ns {                       \
    template <class S, int Complete = 1> \
    struct X;                            \
    }

// Defines the stage wrapper of X: the inner form under the stage's own name, no field added.
#define QUINDEL_DEFINE_STAGE_WRAPPER(X) \
    template <class S, class Inner>     \
    struct X##__PW : Inner {}

// Value and prediction records.
QUINDEL_DECLARE_RECORD(ai, base_cell_ct)
QUINDEL_DECLARE_STAGE(ai, cell_with_value_diff_calc_ct)
QUINDEL_DECLARE_STAGE(ai, cell_to_be_predicted)
QUINDEL_DECLARE_STAGE(ai, cell_with_assoc_cell_ptr)
QUINDEL_DECLARE_STAGE(ai, additive_cell_to_be_predicted_ct)
QUINDEL_DECLARE_STAGE(ai, converging_cell_to_be_predicted_ct)

// Echoline cells, rings and lines.
QUINDEL_DECLARE_RECORD(ai, general_echoline_innercell)
QUINDEL_DECLARE_STAGE(ai, general_echoline_outputcell)
QUINDEL_DECLARE_STAGE(ai, delay_echoline_innercell_a)
QUINDEL_DECLARE_STAGE(ai, delay_echoline_outputcell_a)
QUINDEL_DECLARE_STAGE(ai, general_echoline_outputcell_with_assoc_line_a)
QUINDEL_DECLARE_RECORD(ai, delay_echoline_operant_outputcell_a)
QUINDEL_DECLARE_RECORD(ai, operants_echoline_outputcell_a)

// Futureline elements and echoline structures.
QUINDEL_DECLARE_STAGE(ai, operants_echoline_outputcell)
QUINDEL_DECLARE_RECORD(pipelines, elem_with_index_pct)
QUINDEL_DECLARE_STAGE(ai, delay_echoline_class)
QUINDEL_DECLARE_RECORD(ai, operants_delay_echoline_class)
QUINDEL_DECLARE_STAGE(ai, operant_echoline_outputcells)
QUINDEL_DECLARE_RECORD(ai, operant_delay_echoline_class)
QUINDEL_DECLARE_STAGE(ai, cell_with_assoc_line_ct)
QUINDEL_DECLARE_STAGE(ai, general_echoline_outputcell_with_assoc_line)
QUINDEL_DECLARE_RECORD(ai, operant_echoline_outputcell)

// Association-cell pointers.
QUINDEL_DECLARE_RECORD(ai, ptr_to_oper_assoc_cell_base1)
QUINDEL_DECLARE_RECORD(ai, ptr_to_oper_assoc_cell_a)

// Root cells: the input cells (pipeline 1) with their inner input (pipeline 2), the output cells
// (pipeline 3) and the operant cells (pipeline 13).
QUINDEL_DECLARE_STAGE(ai, operant_cell_with_futurelines)
QUINDEL_DECLARE_STAGE(ai, cell_with_echolines_ct)
QUINDEL_DECLARE_STAGE(ai, simulated_annealable_input)
QUINDEL_DECLARE_STAGE(ai, operant_output_cell_with_echolines_ct_base)
QUINDEL_DECLARE_STAGE(ai, operant_output_cell_with_echolines_ct)
QUINDEL_DECLARE_STAGE(pipelines, container_bridge)

// The roots of the four pipeline structures.
QUINDEL_DECLARE_RECORD(ai, operant_io_a)
QUINDEL_DECLARE_RECORD(ai, operant_cell_a)
QUINDEL_DECLARE_STAGE(ai, discriminant_assoc_cells_entry)

// Classifiers, splitters and bridges.
QUINDEL_DECLARE_STAGE(ai, som_classifier)
QUINDEL_DECLARE_STAGE(pipelines, splitter_container2)
QUINDEL_DECLARE_STAGE(ai, dual_som_classifier)
QUINDEL_DECLARE_STAGE(ai, assoc_cell_base)
QUINDEL_DECLARE_STAGE(ai, output_classifier)
QUINDEL_DECLARE_STAGE(ai, input_classifier)
QUINDEL_DECLARE_RECORD(ai, operant_assoc_cell_a)
QUINDEL_DECLARE_RECORD(ai, drop_signals)
QUINDEL_DECLARE_STAGE(pipelines, input_type_bridge)
QUINDEL_DECLARE_STAGE(pipelines, splitter)

namespace pipelines {

// What an element record provides to its list (see above).
template <class T>
concept element_record = requires(T& slot) {
    { T::segment_capacity } -> std::convertible_to<int>;
    slot.init();
    slot.destroy();
};

}  // namespace pipelines

// The list row of every element record: its capacity, its init and its destroy hook.
template <class T>
requires pipelines::element_record<T>
struct linked_list::element_traits<T> {
    static constexpr int capacity = T::segment_capacity;
    static void init(T& slot) { slot.init(); }
    static void destroy(T& slot) { slot.destroy(); }
};
