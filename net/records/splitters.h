// The splitters: records of two sides, the operants side first and the inputs side second, each
// a bridge that holds one list of output classifiers (`ai::operant_assoc_cell_a`).
// - CS<4,3>: every entry of the association-cell array; sides pipelines 11 and 12 (32-prototype
//   classifiers).
// - CS<3,16>: the association lines of every operant line cell of an output cell; sides
//   pipelines 5 and 6 (4-prototype classifiers).
// - CS<2,14>: in every operant line cell of an input cell; its sides are the empty
//   `ai::drop_signals` of pipelines 9 and 10, so it has no lists at all.
//
// Constructed: both list headers empty. Empty (`init_lists`): both lists initialised, operants
// side first, with no classifiers; the learning passes append to them. `free_lists` releases
// both, operants side first.
//
// A classifier list grows only at its end, by emplace_back_locked, which the learning passes call
// while the net runs: one classifier in its empty state, bound at once to the futureline element
// it is made for. Nothing removes a classifier while the net runs.
//
// Ownership: a splitter owns its lists' items; it cannot be copied (a copy would share them).
// Thread safety: an append changes a list's shape during a step while the status screen's
// redraw may read the net, so emplace_back_locked holds the net's lock (flexi_semaphore) for the
// whole append, its segment allocation included; the step passes read and write the classifiers
// without it.
#pragma once

#include <cstdint>
#include <type_traits>

#include "linked_list/segmented_linked_list.h"
#include "net/records/classifiers.h"
#include "net/records/counted_list_operations.h"
#include "net/records/pipeline_levels.h"
#include "net/records/record_declarations.h"
#include "net/records/record_statistics.h"
#include "runtime/my_flexi_semaphore.h"

namespace ai {

// The list of output classifiers of one side (CS<p,2>, p = 5, 6, 11, 12).
template <class S>
struct operant_assoc_cell_a<S, 1>
    : linked_list::segmented_linked_list_customsize<pipelines::output_classifier<S::pipeline>> {
    using classifier_type = pipelines::output_classifier<S::pipeline>;
    using target_type = typename classifier_type::target_type;

    operant_assoc_cell_a() = default;
    operant_assoc_cell_a(const operant_assoc_cell_a&) = delete;
    operant_assoc_cell_a& operator=(const operant_assoc_cell_a&) = delete;

    // Appends one classifier at the end of the list, in its empty state (both banks empty, every
    // activation weight 0.0), with `target` set to the given futureline element, and returns it.
    // A new segment is appended (pool hint cleared around its allocation) when the list has no
    // tail or its tail is full (73 or 12 classifiers); else the classifier takes the tail's next
    // slot. Two appends for one element give two classifiers with equal targets.
    // Holds the net's lock for the whole append and gives it back on every way out, also when
    // the segment cannot be allocated (std::bad_alloc, the list as it was). A thread that holds
    // the lock already enters again without waiting and leaves it held as before; any other
    // thread waits until the holder is out. Throws myException when the lock cannot be taken.
    // REQUIRES: target is a futureline element of the side's target population that outlives
    // the classifier (the net's structure does not change while the net runs); a classifier
    // bound to null is skipped by every pass.
    classifier_type* emplace_back_locked(target_type* target) {
        myFlexiSemaphoreLock net_lock;
        classifier_type* classifier = this->emplace_back();
        classifier->target = target;
        return classifier;
    }
};

// An empty side (pipelines 9 and 10): holds nothing.
template <class S>
struct drop_signals<S, 1> {};

}  // namespace ai

namespace pipelines {

template <class S>
struct input_type_bridge<S, 0> {};

QUINDEL_DEFINE_STAGE_WRAPPER(input_type_bridge);

// The bridge of an association side: its list of output classifiers. (The bridge into an input
// cell's inner input, CS<2,1>, lives with the input cell.)
template <class S>
requires(S::pipeline == pipeline_id::output_line_operants_side ||
         S::pipeline == pipeline_id::output_line_inputs_side ||
         S::pipeline == pipeline_id::assoc_operants_side ||
         S::pipeline == pipeline_id::assoc_inputs_side) struct input_type_bridge<S, 1>
    : input_type_bridge__PW<S> {
    classifier_list<S::pipeline> classifiers;
};

template <class S>
struct splitter<S, 0> {};

QUINDEL_DEFINE_STAGE_WRAPPER(splitter);

// The two sides of a splitter, by its pipeline.
template <int Pipeline>
struct splitter_sides;
template <>
struct splitter_sides<4> {
    using operants = input_type_bridge<side_bridge_cs<11>>;
    using inputs = input_type_bridge<side_bridge_cs<12>>;
};
template <>
struct splitter_sides<3> {
    using operants = input_type_bridge<side_bridge_cs<5>>;
    using inputs = input_type_bridge<side_bridge_cs<6>>;
};
template <>
struct splitter_sides<2> {
    using operants = ai::drop_signals<CS<9, 1>>;
    using inputs = ai::drop_signals<CS<10, 1>>;
};

template <class S>
struct splitter<S, 1> : splitter__PW<S> {
    // Splitters per segment of a list of splitters (40 bytes over a 4096-byte budget); the net
    // keeps its splitters in the association-cell array, not in a list.
    static constexpr int segment_capacity = 102;
    static constexpr bool has_lists = S::pipeline != pipeline_id::inner_input;

    typename splitter_sides<S::pipeline>::operants operants_side;
    typename splitter_sides<S::pipeline>::inputs inputs_side;

    // Both classifier lists emptied in place, operants side first, without freeing; counts each
    // as a splitter list initialised. REQUIRES: the lists own no items.
    void init_lists() {
        if constexpr (has_lists) {
            linked_list::init_counted(operants_side.classifiers);
            pipelines::count(pipelines::statistics.splitter_lists_initialised);
            linked_list::init_counted(inputs_side.classifiers);
            pipelines::count(pipelines::statistics.splitter_lists_initialised);
        }
    }

    // Releases both classifier lists, operants side first, freeing every item (a kept empty tail
    // included).
    void free_lists() {
        if constexpr (has_lists) {
            free_list(operants_side.classifiers);
            free_list(inputs_side.classifiers);
        }
    }

    void init() { init_lists(); }
    void destroy() { free_lists(); }

  private:
    template <class L>
    static void free_list(L& list) {
        pipelines::count(pipelines::statistics.splitter_lists_cleared);
        pipelines::count(pipelines::statistics.splitter_classifiers_released,
                         static_cast<uint32_t>(list.size()));
        linked_list::release_counted(list);
    }
};

}  // namespace pipelines
