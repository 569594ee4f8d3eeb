// The futureline structure of the input and operant cells: the futureline elements through which
// the association cells predict a cell's future values, the futureline list that holds four of
// them, and the value ring of the cell's past values.
//
// The futureline element (`pipelines::elem_with_index_pct` CS<p,10> over
// `ai::operants_echoline_outputcell` CS<p,10,1,1>, p = 1 or 13), fields in order: the `claimed`
// flag byte (the output classifiers created for the element hold its address as their target),
// the four predicted cells of levels 11 to 14, the index word (its position in the futureline
// list; -1 until resize_indexed writes it). The first predicted cell's value keeps the sum of the
// last 2^k entries of the value ring, k being the element's position.
//
// The futureline structure (`ai::operants_delay_echoline_class` CS<p,6>), fields in order: the
// futureline list, the value ring. Constructed: both headers empty. Empty (`init`): four
// futureline elements numbered 0 to 3, a ring of 33 empty cells with write position -1.
//
// Resets: the advance clears every element's flag and advances its four predicted cells (each
// keeps its value or takes its prediction); the clear re-arms the ring's cells (write position
// -1) and every element's four values. Neither changes a length, an index word or a pointer list.
//
// Ownership: the structure owns its lists' items; its destroy hook empties them. Neither the
// structure nor the element can be copied (a copy would share their lists' items).
// Thread safety: none of its own; the net's passes and its resizes serialise access.
#pragma once

#include <cstdint>

#include "net/records/counted_list_operations.h"
#include "net/records/echoline_lists.h"
#include "net/records/pipeline_levels.h"
#include "net/records/predicted_cells.h"
#include "net/records/record_declarations.h"
#include "net/records/record_statistics.h"
#include "net/records/record_walks.h"

namespace ai {

// The futureline element's flag byte.
template <class S>
struct operants_echoline_outputcell<S, 0> : cell_to_be_predicted__PW<pipelines::stage_t<S, 2>> {
    uint8_t claimed = 0;
};

QUINDEL_DEFINE_STAGE_WRAPPER(operants_echoline_outputcell);

// A futureline element without its index word: the flag and the four predicted cells.
template <class S>
struct operants_echoline_outputcell<S, 1> : operants_echoline_outputcell__PW<S> {
    pipelines::predicted_cell<S::pipeline, 11> first_predicted;
    pipelines::predicted_cell<S::pipeline, 12> second_predicted;
    pipelines::predicted_cell<S::pipeline, 13> third_predicted;
    pipelines::predicted_cell<S::pipeline, pipelines::fourth_predicted_cell_level> fourth_predicted;

    // Flag 0 and the four predicted cells in their empty state.
    void init() {
        this->claimed = 0;
        first_predicted.init();
        second_predicted.init();
        third_predicted.init();
        fourth_predicted.init();
        pipelines::count(pipelines::statistics.values_constructed_counter, 4);
    }

    // Empties the fourth cell's pointer list; the values stay.
    void destroy() {
        pipelines::count(pipelines::statistics.values_destroyed_counter, 3);
        fourth_predicted.destroy();
    }

    // The futureline advance: flag 0, then the four predicted cells advanced in order (each keeps
    // its value or takes its prediction). The index word and the pointer list stay.
    void advance() {
        this->claimed = 0;
        first_predicted.advance();
        second_predicted.advance();
        third_predicted.advance();
        fourth_predicted.advance();
    }

    // The futureline clear: the four predicted cells' values re-armed; prediction states,
    // statistics, flag, pointer list and index word stay.
    void clear_values() {
        rearm(first_predicted.value);
        rearm(second_predicted.value);
        rearm(third_predicted.value);
        rearm(fourth_predicted.value);
    }
};

}  // namespace ai

namespace pipelines {

// The record that an indexed element of level Level of pipeline Pipeline wraps, and the
// capacity of the element's segments. The futureline elements are given here; the root cells
// add their rows beside their records.
template <int Pipeline, int Level>
struct indexed_level;

template <int Pipeline>
requires(Pipeline == pipeline_id::input_cells ||
         Pipeline ==
             pipeline_id::operant_cells) struct indexed_level<Pipeline, futureline_element_level> {
    using record = ai::operants_echoline_outputcell<CS<Pipeline, futureline_element_level, 1, 1>>;
    static constexpr int capacity = 18;
};

// A list element that knows its place: the level's record followed by its index word, its
// position in its list (from 0; -1 until resize_indexed writes it).
template <class S>
struct elem_with_index_pct<S, 1> : indexed_level<S::pipeline, S::level>::record {
    using record = typename indexed_level<S::pipeline, S::level>::record;
    static constexpr int segment_capacity = indexed_level<S::pipeline, S::level>::capacity;

    int32_t index = -1;

    // The record's empty state; the index word is written by resize_indexed only.
    void init() { record::init(); }

    // The record's destroy hook.
    void destroy() { record::destroy(); }
};

}  // namespace pipelines

namespace ai {

// The stage of the echoline structures that adds nothing.
template <class S>
struct delay_echoline_class<S, 0> {};

QUINDEL_DEFINE_STAGE_WRAPPER(delay_echoline_class);

// The futureline structure of an input (CS<1,6>) or operant (CS<13,6>) cell.
template <class S>
struct operants_delay_echoline_class<S, 1> : delay_echoline_class__PW<pipelines::stage_t<S, 1>> {
    pipelines::futureline_list<S::pipeline> futurelines;
    pipelines::value_ring<S::pipeline> ring;

    operants_delay_echoline_class() = default;
    operants_delay_echoline_class(const operants_delay_echoline_class&) = delete;
    operants_delay_echoline_class& operator=(const operants_delay_echoline_class&) = delete;

    // Builds the nested lists of a cell taken into use: the ring's header emptied with write
    // position -1, the futureline list emptied and grown to four elements numbered 0 to 3, then
    // the ring grown to 33 empty cells. REQUIRES: both lists own no items (a fresh slot, or one
    // whose destroy hook has run). Throws std::bad_alloc when an item cannot be allocated.
    void init() {
        linked_list::init_counted(ring);
        ring.write_position = -1;
        linked_list::init_counted(futurelines);
        linked_list::resize_indexed(futurelines, futureline_count);
        linked_list::resize_counted(ring, echoline_ring_length);
    }

    // The futureline-list clear: the value ring cleared (write position -1, empty cells), then
    // the values of every futureline element's predicted cells re-armed, from the head.
    void clear() {
        ring.reset();
        linked_list::for_each_element(futurelines, [](auto& element) { element.clear_values(); });
    }

    // The futureline-list advance: every futureline element advanced, from the head; the value
    // ring (cells and write position) stays.
    void advance() {
        linked_list::for_each_element(futurelines, [](auto& element) { element.advance(); });
    }

    // Empties the value ring, then the futureline list (each element's pointer list first),
    // freeing every item. The ring's write position and the cell's values stay.
    void destroy() {
        linked_list::clear_counted(ring);
        linked_list::clear_counted(futurelines);
    }
};

}  // namespace ai
