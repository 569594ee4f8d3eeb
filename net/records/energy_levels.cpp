// The member operations of the energy-level tables and their levels.
#include "net/records/energy_levels.h"

#include <algorithm>
#include <cmath>

#include "linked_list/counting_iterator.h"
#include "linked_list/list_iterator.h"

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
    reset();
}

void operant_input_energy_level_struct::reset() {
    key = 0.0f;
    level = 0.0f;
    values.reset_header();
    zero_values();
}

void operant_input_energy_level_struct::free_values() {
    values.resize(0, true, true);
    values.clear();
}

void operant_input_energy_level_struct::set_value_count(int32_t n) {
    if (n < 0) {
        return;
    }
    values.resize(n, false, false);
}

void operant_input_energy_level_struct::zero_values() {
    for (linked_list::segmented_linked_list_counting_iterator<values_list> it(&values, 0);
         !it.at_end(); it.advance()) {
        it.current().get()->value = 0.0f;
    }
}

void operant_input_energy_level_struct::add_scaled(const operant_input_energy_level_struct& other,
                                                   float x) {
    bool theirs_end = true;
    bool mine_end = true;
    values_iterator theirs(walkable(other.values), &theirs_end);
    values_iterator mine(&values, &mine_end);
    while (!theirs_end && !mine_end) {
        value_at(mine) = value_at(mine) + value_at(theirs) * x;
        theirs.advance(&theirs_end);
        mine.advance(&mine_end);
    }
}

float operant_input_energy_level_struct::abs_sum_with(
    const operant_input_energy_level_struct& other) const {
    float total = 0.0f;
    bool theirs_end = true;
    bool mine_end = true;
    values_iterator theirs(walkable(other.values), &theirs_end);
    values_iterator mine(walkable(values), &mine_end);
    while (!theirs_end && !mine_end) {
        const float term = value_at(mine) + value_at(theirs);
        total = total + std::fabs(term);
        theirs.advance(&theirs_end);
        mine.advance(&mine_end);
    }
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

void operant_input_energy_levels_struct::reset() {
    lowest_level = 0.0f;
    best_key = 0.0f;
    current_level = 0.0f;
    const int32_t n = levels.size();
    levels.clear();
    levels.reset_header();
    levels.resize(n, false, false);
}

void operant_input_energy_levels_struct::sorted_levels(
    energy_level_pairs& destination, const operant_input_energy_levels_struct& table) {
    const int32_t n = table.levels.size();
    if (destination.size() < static_cast<std::size_t>(n)) {
        destination.resize(static_cast<std::size_t>(n), energy_level_pair{0.0f, 0.0f});
    }
    bool at_end = true;
    linked_list::segmented_linked_list_iterator<levels_list> it(walkable(table.levels), &at_end);
    for (std::size_t i = 0; !at_end; ++i) {
        const operant_input_energy_level_struct& level = *it.current(false, false);
        destination[i] = energy_level_pair{level.key, level.level};
        it.advance(&at_end);
    }
    std::stable_sort(destination.begin(), destination.end(), goes_before);
}

}  // namespace ai
