// The operant input energy levels: the table in which the simulated annealing keeps, for one
// input (every input cell's inner input) or one output cell, the energies it found for trial
// values of that input, and the single levels of that table, which the annealing's evaluation
// passes also use as scratch accumulators of energy terms.
//
// `ai::operant_input_energy_level_struct`, one level, fields in order: key (the trial value),
// level (the energy found for it), values (a list of floats, the energy terms that make it up).
//
// `ai::operant_input_energy_levels_struct`, the table, fields in order: levels (the list of
// levels), values-per-level (the number of values every level is meant to hold), lowest level
// (the smallest level found), best key (the key of that level), current level (the level of the
// entry nearest the input's current value minus the lowest level, 0.0 without entries; the
// annealing's level estimate reads it as the current excess).
//
// Ownership: a table owns its levels list and, through it, every level's values list; a level
// owns its values list. Releasing goes through free_levels and free_values, which are the list
// rows' destroy hooks; destructors free nothing. A copy would share the lists' items, so neither
// record can be copied.
//
// The advance and the clearing of the cell states never touch a table: it is kept across steps
// and only the annealing writes it.
// Thread safety: none of its own; the annealing fills the tables inside the robot step, and the
// controller's collection of sorted copies runs in the same step.
#pragma once

#include <cstdint>
#include <vector>

#include "linked_list/segmented_linked_list.h"
#include "linked_list/value_element_traits.h"
#include "math/type_array.h"
#include "net/records/record_declarations.h"

namespace ai {

// One level of an energy-level table.
struct operant_input_energy_level_struct {
    using values_list = linked_list::segmented_linked_list_customsize<type_array::NT_W<float>>;

    // Levels per segment of a levels list: a 4096-byte budget over 28 bytes.
    static constexpr int segment_capacity = 145;

    float key;
    float level;
    values_list values;

    // key and level 0.0, no values.
    operant_input_energy_level_struct();
    operant_input_energy_level_struct(const operant_input_energy_level_struct&) = delete;
    operant_input_energy_level_struct& operator=(const operant_input_energy_level_struct&) = delete;

    // The empty state of a level taken into use: key and level 0.0, the values header emptied in
    // place without freeing anything (any items it held are abandoned), then every value (none)
    // 0.0. REQUIRES: the values list owns no items, or its items are owned elsewhere.
    void reset();

    // Releases the values: while the list holds values, every item is freed; a list without
    // values keeps what it has (a kept empty tail stays owned). The level list's destroy hook.
    void free_values();

    // Resizes the values list to n values, new values 0.0; shrinking keeps the last item it
    // empties. A negative n is refused. Throws std::bad_alloc when an item cannot be allocated.
    void set_value_count(int32_t n);

    // Every value := 0.0, in list order.
    void zero_values();

    // this value i := this value i + other value i × x, for i over the values that both levels
    // hold; nothing when other holds none.
    void add_scaled(const operant_input_energy_level_struct& other, float x);

    // The sum of |this value i + other value i| over the values that both levels hold, each term
    // and the total in float, added in order; 0.0 when other holds none.
    float abs_sum_with(const operant_input_energy_level_struct& other) const;

    // The level list's row.
    void init() { reset(); }
    void destroy() { free_values(); }
};

// One entry of a sorted copy of a table: a level's key and level.
struct energy_level_pair {
    float key;
    float level;
};

// A growable array of such entries; the controller keeps one per output cell and input cell.
using energy_level_pairs = std::vector<energy_level_pair>;

// The energy-level table of one input or output cell.
struct operant_input_energy_levels_struct {
    using levels_list =
        linked_list::segmented_linked_list_customsize<operant_input_energy_level_struct>;

    // Tables per segment of a list of tables (the annealing's working lists): a 4096-byte
    // budget over 36 bytes.
    static constexpr int segment_capacity = 113;

    levels_list levels;
    int32_t values_per_level;
    float lowest_level;
    float best_key;
    float current_level;

    // No levels, values-per-level 0, the three floats 0.0.
    operant_input_energy_levels_struct();
    operant_input_energy_levels_struct(const operant_input_energy_levels_struct&) = delete;
    operant_input_energy_levels_struct& operator=(const operant_input_energy_levels_struct&) =
        delete;

    // The empty state of a table taken into use with its cell: the levels header emptied in
    // place without freeing, values-per-level 0, the three floats 0.0.
    // REQUIRES: the levels list owns no items (a fresh slot, or one whose free_levels has run on
    // a list that held levels).
    void init();

    // Releases the levels: while the list holds levels, every level's values are freed by its
    // destroy hook and then every item of the levels list; a list without levels keeps what it
    // has (a kept empty tail stays owned). The table's part of its cell's destroy hook.
    void free_levels();

    // The three floats 0.0; the levels freed and the list grown again to the same number of
    // fresh levels (key and level 0.0, no values); values-per-level kept. Throws std::bad_alloc
    // when an item cannot be allocated.
    void reset();

    int32_t value_count() const { return values_per_level; }

    // Copies (key, level) of every level of the table, in list order, into entries 0 .. n - 1 of
    // the destination, growing it to n entries ({0, 0} each) when it holds fewer and never
    // shrinking it, then sorts the whole destination by key, the greatest key first. Entries of
    // equal key keep their order and NaN keys go last, so the result is fully determined; for
    // keys that are not NaN it is the order of the greater-key-first comparison. Throws
    // std::bad_alloc when the destination cannot grow.
    static void sorted_levels(energy_level_pairs& destination,
                              const operant_input_energy_levels_struct& table);

    // The row of a list of tables.
    void destroy() { free_levels(); }
};

}  // namespace ai
