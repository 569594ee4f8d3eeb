// The member operations of the energy-level tables and their levels.
#include "net/records/energy_levels.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "linked_list/counting_iterator.h"
#include "linked_list/list_iterator.h"
#include "math/float_helpers.h"
#include "net/records/record_walks.h"

namespace ai {

namespace {

using values_list = operant_input_energy_level_struct::values_list;
using values_iterator = linked_list::segmented_linked_list_iterator<values_list>;

// The list iterators take a list they may write through; these walks only read the lists they
// are given as const (an iterator touches neither the list's header nor its cache).
template <class L>
L* walkable(const L& list) {
    return const_cast<L*>(&list);
}

float& value_at(const values_iterator& it) {
    return it.current(false, false).get()->value;
}

// Calls f on every value of the list, in list order, as a float&.
template <class F>
void for_each_value(const values_list& list, F&& f) {
    for (linked_list::segmented_linked_list_counting_iterator<values_list> it(walkable(list), 0);
         !it.at_end(); it.advance()) {
        f(it.current().get()->value);
    }
}

// Calls f(mine, theirs) on value i of each list, for i from the first value on, as long as both
// lists hold a value i: the walk is driven by theirs and never reads past the end of mine.
template <class F>
void for_each_value_pair(values_list& mine, const values_list& theirs, F&& f) {
    bool theirs_end = true;
    bool mine_end = true;
    values_iterator their_values(walkable(theirs), &theirs_end);
    values_iterator my_values(&mine, &mine_end);
    while (!theirs_end && !mine_end) {
        f(value_at(my_values), value_at(their_values));
        their_values.advance(&theirs_end);
        my_values.advance(&mine_end);
    }
}

// Calls f on every entry of the table's levels list, in list order.
template <class F>
void for_each_entry(const operant_input_energy_levels_struct::levels_list& list, F&& f) {
    linked_list::for_each_element(*walkable(list), f);
}

// A sorted copy puts the greater key first; NaN keys after every other key.
bool goes_before(const energy_level_pair& a, const energy_level_pair& b) {
    if (std::isnan(b.key)) {
        return !std::isnan(a.key);
    }
    return a.key > b.key;
}

}  // namespace

// --- one level ---

operant_input_energy_level_struct::operant_input_energy_level_struct() : key(0.0f), level(0.0f) {
    // The initialisers already give key and level 0.0; reset also empties the values header in
    // place, so a new level starts with no values.
    reset();
}

void operant_input_energy_level_struct::reset() {
    key = 0.0f;
    level = 0.0f;
    values.reset_header();
}

// Shrinks the values list to none with both flags set, then clears it; a kept empty tail may stay,
// which release frees as well.
void operant_input_energy_level_struct::free_values() {
    values.resize(0, true, true);
    values.clear();
}

void operant_input_energy_level_struct::release() {
    free_values();
    values.pop_back(false, true);  // without values: frees a kept empty tail
}

// A negative count is refused and the list is left as it is.
void operant_input_energy_level_struct::set_value_count(int32_t n) {
    if (n < 0) {
        return;
    }
    values.resize(n, false, false);
}

// Multiplies the level and every value by x; the key is not scaled.
void operant_input_energy_level_struct::scale(float x) {
    level = level * x;
    for_each_value(values, [x](float& value) { value = value * x; });
}

// Adds the values in list order in float; an empty list gives 0.0.
float operant_input_energy_level_struct::value_sum() const {
    float total = 0.0f;
    for_each_value(values, [&total](const float& value) { total = total + value; });
    return total;
}

// Subtracts pairwise only over the values both lists hold: with 3 values here and 5 in the
// baseline, only the first 3 change.
void operant_input_energy_level_struct::subtract_values(
    const operant_input_energy_level_struct& baseline) {
    for_each_value_pair(values, baseline.values,
                        [](float& mine, const float& theirs) { mine = mine - theirs; });
}

void operant_input_energy_level_struct::zero_values() {
    for_each_value(values, [](float& value) { value = 0.0f; });
}

void operant_input_energy_level_struct::add_scaled(const operant_input_energy_level_struct& other,
                                                   float x) {
    for_each_value_pair(values, other.values,
                        [x](float& mine, const float& theirs) { mine = mine + theirs * x; });
}

// Sums the absolute value of each pairwise sum mine + theirs over the shorter length: values {1,
// −3} with {2, 1} give |3| + |−2| = 5.
float operant_input_energy_level_struct::abs_sum_with(
    const operant_input_energy_level_struct& other) const {
    float total = 0.0f;
    for_each_value_pair(*walkable(values), other.values,
                        [&total](const float& mine, const float& theirs) {
                            const float term = mine + theirs;
                            total = total + std::fabs(term);
                        });
    return total;
}

// --- the table ---

operant_input_energy_levels_struct::operant_input_energy_levels_struct()
    : values_per_level(0), lowest_level(0.0f), best_key(0.0f), current_level(0.0f) {}

void operant_input_energy_levels_struct::init() {
    levels.reset_header();
    values_per_level = 0;
    lowest_level = 0.0f;
    best_key = 0.0f;
    current_level = 0.0f;
}

void operant_input_energy_levels_struct::free_levels() {
    levels.resize(0, true, true);
    levels.clear();
}

void operant_input_energy_levels_struct::release() {
    free_levels();
    levels.pop_back(true, true);  // without levels: frees a kept empty tail
}

// Zeroes the three floats and rebuilds the levels list at its old count n; values_per_level stays.
void operant_input_energy_levels_struct::reset() {
    lowest_level = 0.0f;
    best_key = 0.0f;
    current_level = 0.0f;
    const int32_t n = levels.size();
    levels.clear();
    levels.reset_header();
    levels.resize(n, false, false);
}

// Shrinks by releasing the last level's values and then popping it, one level at a time. Then it
// grows to n and removes empty segments from the tail while the tail is empty. A negative n is
// refused.
void operant_input_energy_levels_struct::set_level_count(int32_t n) {
    if (n < 0) {
        return;
    }
    while (levels.size() > n) {
        levels.last()->release();
        levels.pop_back(false, true);
    }
    levels.grow_to(n);
    while (levels.tail_is_empty()) {
        levels.remove_segment(-1);
    }
}

// Moving into itself does nothing. Otherwise it first frees this table's levels, then takes over
// the source's list header and scalars. The source's init then empties its header without freeing,
// so only this table refers to the items afterwards.
void operant_input_energy_levels_struct::move_from(operant_input_energy_levels_struct& source) {
    if (&source == this) {
        return;
    }
    set_level_count(0);
    levels = source.levels;
    values_per_level = source.values_per_level;
    lowest_level = source.lowest_level;
    best_key = source.best_key;
    current_level = source.current_level;
    source.init();
}

// Gives the least, over every entry, of current_level plus a share of the entry's fall below it,
// or 0.0 for an empty table. With a = 2, b = 5, current_level 2, an entry of key 3 and level 0:
// share = 1 − |1 / −2| = 0.5, fall = −2, d = 1. An entry whose key equals b contributes
// current_level.
float operant_input_energy_levels_struct::min_level_estimate(float a, float b) const {
    if (levels.size() == 0) {
        return 0.0f;
    }
    const float excess = current_level;
    float result = FLT_MAX;
    for_each_entry(levels, [&](const operant_input_energy_level_struct& entry) {
        const float c = entry.key;
        float d;
        if (c == b) {
            d = excess;
        } else {
            const float fall = float_min(0.0f, entry.level - excess);
            const float share = float_max(0.0f, 1.0f - std::fabs((c - a) / (c - b)));
            d = share * fall + excess;
        }
        result = float_min(result, d);
    });
    return result;
}

// Returns the first entry of least distance, because a later entry must be strictly nearer to
// replace it. The result is null for an empty table, or when every distance is NaN.
const operant_input_energy_level_struct* operant_input_energy_levels_struct::nearest_key_in_table(
    float x) const {
    float best = FLT_MAX;
    const operant_input_energy_level_struct* found = nullptr;
    for_each_entry(levels, [&](const operant_input_energy_level_struct& entry) {
        const float distance = std::fabs(x - entry.key);
        if (best > distance) {
            best = distance;
            found = &entry;
        }
    });
    return found;
}

// Subtracts lowest_level from every level, after which lowest_level is 0.0.
void operant_input_energy_levels_struct::make_relative() {
    const float lowest = lowest_level;
    for_each_entry(levels, [lowest](operant_input_energy_level_struct& entry) {
        entry.level = entry.level - lowest;
    });
    lowest_level = 0.0f;
}

// Scales current_level, lowest_level and each entry's level and values; best_key is unchanged.
void operant_input_energy_levels_struct::scale(float x) {
    current_level = current_level * x;
    lowest_level = lowest_level * x;
    for_each_entry(levels, [x](operant_input_energy_level_struct& entry) { entry.scale(x); });
}

// The destination only grows, padded with {0, 0} pairs, and is never shrunk. Pairs past the
// table's count stay in it and are sorted along with the table's pairs.
void operant_input_energy_levels_struct::sorted_levels(
    energy_level_pairs& destination, const operant_input_energy_levels_struct& table) {
    const int32_t n = table.levels.size();
    if (destination.size() < static_cast<std::size_t>(n)) {
        destination.resize(static_cast<std::size_t>(n), energy_level_pair{0.0f, 0.0f});
    }
    bool at_end = true;
    linked_list::segmented_linked_list_iterator<levels_list> it(walkable(table.levels), &at_end);
    // Copies each level's (key, level) in list order, so position i of the destination holds the
    // list's element i.
    for (std::size_t i = 0; !at_end; ++i) {
        const operant_input_energy_level_struct& level = *it.current(false, false);
        destination[i] = energy_level_pair{level.key, level.level};
        it.advance(&at_end);
    }
    // A stable sort keeps equal keys in list order. Two NaN keys compare as equal, so NaN pairs
    // also stay in list order, after all others.
    std::stable_sort(destination.begin(), destination.end(), goes_before);
}

}  // namespace ai
