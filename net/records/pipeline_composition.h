// The vocabulary with which the net's pipelines are composed: the selector `pipelines::CS` that
// names one record class by pipeline, level and stage, the parameters that make two instances
// of one template differ, and the one pipelines collection that the net builds (its tags, and
// the base of the net classes).
//
// Every record of a pipeline is an instance of a class template over a selector and a second
// argument: 1 for the complete class, 0 for the inner form that a stage wrapper (`X__PW`) takes
// as its argument. Two selectors that differ in any argument are two distinct C++ types, also
// where their layouts are equal (the operants-side and inputs-side twins): the net file writes
// its class information once per type, so every instance keeps its own identity.
//
// A record is a chain of stages: the class named for the level, then the classes it is built on.
// The complete class of a stage derives from its wrapper, the wrapper from the stage's inner form,
// and the inner form from the next stage (its complete class or its wrapper). In memory a record
// is the fields of its stages in chain order, base first.
//
// Thread safety: types and compile-time constants only; the collection's constructor and
// operations are the net object's (net/net_object.h states their thread safety).
#pragma once

#include <cfloat>
#include <tuple>
#include <type_traits>

// The empty root of the net's class chain.
struct void_class {};

namespace pipelines {

// The empty base of every net structure description.
struct pipelines_collection_base : void_class {};

}  // namespace pipelines

namespace ai {

// The two arguments of the one pipelines collection that the net builds: the net structure's
// name and the suffix of the net's file names, each with its text.
struct insightful_net_structure7__insightful_net_structure7 {
    static constexpr char text[] = "insightful_net_structure7";
};
struct insightful_net_structure7___insightful_operant_7 {
    static constexpr char text[] = "_insightful_operant_7";
};

// The pipelines collection of a net structure: the compile-time description that every record
// of the net names as its collection, and the base of the net classes.
//
// As the description it carries the tags that name the pipelines and the two sides of the
// splitters. As the base of the net object it holds nothing but its table of virtual operations:
// its state is the net's globals (the file suffix and the four pipeline roots). Its constructor
// and its two operations work on those globals and are defined with the net
// (net/net_object.cpp); only the net constructs a collection.
template <class Structure, class Variant>
struct pipelines_collection : pipelines::pipelines_collection_base {
    // The suffix of the net's file names (the structure's name is not read at run time).
    static constexpr const char* file_suffix = Variant::text;

    pipelines_collection(const pipelines_collection&) = delete;
    pipelines_collection& operator=(const pipelines_collection&) = delete;

    // Builds every pipeline root that is missing, in root order.
    virtual void build_pipelines();
    // Releases every pipeline root that exists, in root order.
    virtual void free_pipelines();

    struct inputs__pipeline_T {};                    // pipeline 1, the input cells
    struct operants__pipeline_T {};                  // pipeline 13, the operant cells
    struct outputs__pipeline_T {};                   // pipeline 3, the output cells
    struct output_pipeline {};                       // pipeline 3 as the bridged pipelines see it
    struct classical_input_pipeline {};              // the bridge from pipeline 1 into pipeline 2
    struct input_pipeline {};                        // pipeline 2, inside every input cell
    struct discriminant_assoc_cells__pipeline_T {};  // pipeline 4, the association cells
    struct discriminant_assoc_cells__cluster {};     // the bridges of pipelines 11 and 12
    struct io_to_operants__assoc {};                 // splitter sides of pipelines 11 and 12
    struct io_to_inputs__assoc {};
    struct outputs_to_operants__assoc {};  // splitter sides of pipelines 5 and 6
    struct outputs_to_inputs__assoc {};
    struct inputs_to_operants__assoc {};  // splitter sides of pipelines 9 and 10
    struct inputs_to_inputs__assoc {};

  protected:
    // Refuses a second net object while one exists (myException); then points the file suffix
    // at this collection's and sets the four root pointers to null.
    pipelines_collection();
    // Marks the net object gone. Releases nothing: the net classes release the roots.
    ~pipelines_collection();
};

// The rule by which the association passes combine an output cell's lane values with the input
// cells' masks; a parameter of the association-cell root, defined with the cell algorithms.
template <int OutputLanes, int InputLanes>
struct combine_weight_vectors;

// A class named in the element lists of the levels under `pipelines::pipeline_level_full`.
template <class Selector, int Complete>
struct classifier_abstract_class;

}  // namespace ai

// The classification thresholds that the input classifiers' prototype banks bind by address.
// Nothing changes them while the net runs.
inline constexpr float insightful_net__activate_all_input_classes_above_abs_val = FLT_MAX;
inline constexpr float insightful_net__activate_all_output_classes_above_abs_val = 0.25f;

namespace pipelines {

using net_collection =
    ai::pipelines_collection<ai::insightful_net_structure7__insightful_net_structure7,
                             ai::insightful_net_structure7___insightful_operant_7>;

// --- parameters ---

struct DI {};  // the default level argument: the stage index d equals the stage c
struct DT {};  // an empty parameter slot
struct DP {};  // an empty entry of a level's list of element classes

// An integer parameter: prototype counts, line lengths and the like.
template <int N>
struct num_param {
    static constexpr int value = N;
};

// A flag parameter. On a prototype bank: 1 = the prototypes start empty, 0 = evenly spread.
template <int B>
struct bool_param {
    static constexpr bool value = B != 0;
};

// A global float bound by its address (the classification thresholds).
template <const float* Global>
struct float_param {
    static constexpr const float* address = Global;
};

// The eleven parameter slots of a class; DT marks an empty slot.
template <class P1 = DT, class P2 = DT, class P3 = DT, class P4 = DT, class P5 = DT, class P6 = DT,
          class P7 = DT, class P8 = DT, class P9 = DT, class P10 = DT, class P11 = DT>
struct EP {};

// Parameter slot I (from 0) of an EP.
template <int I, class Params>
struct ep_slot;
template <int I, class... P>
struct ep_slot<I, EP<P...>> {
    using type = std::tuple_element_t<I, std::tuple<P...>>;
};
template <int I, class Params>
using ep_slot_t = typename ep_slot<I, Params>::type;

// An entry of a level's list of element classes: a class template and its parameters.
template <template <class, int> class Class, class Params = EP<>>
struct EC {};

// The level argument that names the element classes of level Level of pipeline Pipeline, one
// entry per stage; DP marks an empty entry.
template <class PC, int Pipeline, int Level, class E0 = DP, class E1 = DP, class E2 = DP,
          class E3 = DP, class E4 = DP>
struct pipeline_level_full {};

// --- pipeline and level numbers ---

// The number of each pipeline, the first argument of every selector.
namespace pipeline_id {
inline constexpr int input_cells = 1;     // the input cells
inline constexpr int inner_input = 2;     // the inner input of every input cell
inline constexpr int output_cells = 3;    // the output cells
inline constexpr int assoc_cells = 4;     // the association cells (the splitters of their array)
inline constexpr int operant_cells = 13;  // the operant cells
// The two sides of the splitter in every operant line cell of an output cell.
inline constexpr int output_line_operants_side = 5;
inline constexpr int output_line_inputs_side = 6;
// The two sides, which stay empty, of the splitter in every operant line cell of an input cell.
inline constexpr int input_line_operants_side = 9;
inline constexpr int input_line_inputs_side = 10;
// The two sides of every association-cell splitter.
inline constexpr int assoc_operants_side = 11;
inline constexpr int assoc_inputs_side = 12;
}  // namespace pipeline_id

// The levels that the records of several pipelines share, the second argument of a selector.
// Level 1 holds a pipeline's root, level 2 the cells of its root list.
inline constexpr int root_level = 1;
inline constexpr int root_cell_level = 2;
// In the input and operant cells: the futureline elements, and the fourth of the four predicted
// cells (levels 11 to 14) of each, the one that holds the association-cell pointer list.
inline constexpr int futureline_element_level = 10;
inline constexpr int fourth_predicted_cell_level = 14;

// --- the selector ---

// CS<a, b, c, d, e, f, X, PC, EP>: pipeline a, level b, stage c; d is the stage's index in X's
// list (equal to c under DI); e is 1 for the complete class and 0 for the inner form; f is 0.
template <int a, int b, int c = 0, int d = c, int e = 1, int f = 0, class X = DI,
          class PC = net_collection, class Params = EP<>>
struct CS {
    static constexpr int pipeline = a;
    static constexpr int level = b;
    static constexpr int stage = c;
    static constexpr int stage_index = d;
    static constexpr int complete = e;
    using level_argument = X;
    using collection = PC;
    using params = Params;
    // The selector of the inner form of the same class.
    using inner_form = CS<a, b, c, d, 0, f, X, PC, Params>;
};

template <class S>
using inner_t = typename S::inner_form;

// The selector of stage c (index d) of level S, with its level argument and parameters.
template <class S, int c, int d = c, class X = DI, class Params = EP<>>
using stage_t = CS<S::pipeline, S::level, c, d, 1, 0, X, typename S::collection, Params>;

}  // namespace pipelines

namespace type_array {

// A nested level held in place by its holder: exactly the nested record's fields.
template <class X>
using T_PB = X;

}  // namespace type_array
