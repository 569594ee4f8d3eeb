// The operant input energy levels: the table in which the simulated annealing keeps, for one
// input (every input cell's inner input) or one output cell, the energies it found for trial
// values of that input, and the level entries of that table.
//
// `ai::operant_input_energy_level_struct`, one entry, fields in order: key (the trial value),
// level (the energy found for it), values (a list of floats: in an input's table the energy of
// every operant cell and then of every input cell, measured with that trial value, later turned
// into changes against a baseline; an output's entries hold none). A single level also serves
// as a scratch accumulator of energy terms: sized, zeroed, added to in scaled steps and summed
// against another level.
//
// `ai::operant_input_energy_levels_struct`, the table, fields in order: levels (the entries, in
// the order in which they were measured), values-per-level (the number of values every entry is
// meant to hold: inputs plus operants for an input's table, 0 for an output's), lowest level
// (the smallest level found; 0.0 once the table is made relative), best key (the key of that
// level), current level (the current excess L: the level of the entry nearest the cell's value
// at the time of measuring minus the lowest level, 0.0 without entries; the estimates read it).
//
// Ownership: a table owns its levels list and, through it, every entry's values list; an entry
// owns its values list. free_levels and free_values leave a list that holds no elements as it is
// (a kept empty tail stays); release, which the list rows' destroy hooks and the cells' destroy
// hooks run, frees that item as well, and so do set_level_count and move_from; destructors free
// nothing. A copy would share the lists' items, so neither record can be copied; a table changes
// owner only through move_from.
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
    // place without freeing anything (any items it held are abandoned).
    // REQUIRES: the values list owns no items, or its items are owned elsewhere.
    void reset();

    // Releases the values: while the list holds values, every item is freed; a list without
    // values keeps what it has (a kept empty tail stays owned).
    void free_values();

    // free_values, then a kept empty tail freed as well: the entry goes away and leaves no item
    // behind. The level list's destroy hook.
    void release();

    // Resizes the values list to n values, new values 0.0; shrinking keeps the last item it
    // empties. A negative n is refused. Throws std::bad_alloc when an item cannot be allocated.
    void set_value_count(int32_t n);

    // Every value := 0.0, in list order.
    void zero_values();

    // this value i := this value i + other value i × x, in order, for i over other's values; an
    // other level without values changes nothing. The callers give both levels the same number
    // of values; where this level holds fewer, the walk ends with them.
    void add_scaled(const operant_input_energy_level_struct& other, float x);

    // The sum over i of |this value i + other value i|, for i over other's values in order, each
    // term formed and added in float from 0.0; 0.0 for an other level without values. Where this
    // level holds fewer values, the sum ends with them.
    float abs_sum_with(const operant_input_energy_level_struct& other) const;

    // level := level × x and every value := value × x.
    void scale(float x);

    // The sum of the values in list order, in float, starting from 0.0.
    float value_sum() const;

    // value i := value i − baseline value i, for i over the values that both entries hold (the
    // annealing gives both one value per operant and per input, filled by the same pass).
    void subtract_values(const operant_input_energy_level_struct& baseline);

    // The level list's row.
    void init() { reset(); }
    void destroy() { release(); }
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
    // has (a kept empty tail stays owned).
    void free_levels();

    // free_levels, then a kept empty tail of the levels list freed as well: the table goes away
    // with its cell and leaves no item behind. The table's part of its cell's destroy hook.
    void release();

    // The three floats 0.0; the levels freed and the list grown again to the same number of
    // fresh levels (key and level 0.0, no values); values-per-level kept. Throws std::bad_alloc
    // when an item cannot be allocated.
    void reset();

    int32_t value_count() const { return values_per_level; }

    // values-per-level := n. Only the field: no entry's values list is touched.
    void set_values_per_level(int32_t n) { values_per_level = n; }

    // Resizes the levels list to n entries. New entries are empty (key and level 0.0, no
    // values); entries that stay are untouched. Shrinking releases the removed entries' values
    // and every item it empties, so the table keeps no empty item (a kept empty tail included)
    // and abandons nothing. A negative n is refused. Throws std::bad_alloc when an item cannot
    // be allocated; the entries added before stay.
    void set_level_count(int32_t n);

    // Releases everything this table owns (as set_level_count (0)), then takes over the
    // source's levels list and its four fields; the source is left empty as after init. The
    // entries change owner and nothing is copied, so the source must be read no longer: read
    // the table it moved into. Moving a table onto itself does nothing.
    void move_from(operant_input_energy_levels_struct& source);

    // The estimated level of moving the cell's value from b to a, with L the current level:
    // 0.0 without entries; otherwise the smallest, over the entries in list order, of L for an
    // entry whose key equals b, and of w × min(0.0, level − L) + L for any other entry, where
    // w = max(0.0, 1 − |(key − a) / (key − b)|). An entry above L never raises the estimate;
    // the min and max give their second operand on ties and NaN.
    float min_level_estimate(float a, float b) const;

    // The first entry whose key is nearest to x (ties to the earlier one); null for a table
    // without entries, or when no entry lies at an ordered distance below FLT_MAX.
    const operant_input_energy_level_struct* nearest_key_in_table(float x) const;

    // Every entry's level := level − lowest level, then lowest level := 0.0.
    void make_relative();

    // current level, lowest level, and every entry's level and values := themselves × x; the
    // best key stays.
    void scale(float x);

    // Copies (key, level) of every level of the table, in list order, into entries 0 .. n - 1 of
    // the destination, growing it to n entries ({0, 0} each) when it holds fewer and never
    // shrinking it, then sorts the whole destination by key, the greatest key first. Entries of
    // equal key keep their order and NaN keys go last, so the result is fully determined; for
    // keys that are not NaN it is the order of the greater-key-first comparison. Throws
    // std::bad_alloc when the destination cannot grow.
    static void sorted_levels(energy_level_pairs& destination,
                              const operant_input_energy_levels_struct& table);

    // The row of a list of tables.
    void destroy() { release(); }
};

}  // namespace ai
