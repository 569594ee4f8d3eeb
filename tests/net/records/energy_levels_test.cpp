// The energy-level tables and their levels: constructed and empty states, the value walks with
// levels of unequal lengths, releasing and resetting without leaks, the kept empty segment of a
// values list, and the sorted copies with their ordering of equal and NaN keys.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "net/records/element_records.h"
#include "record_fixtures.h"
#include "runtime/memory_manager.h"

namespace {

using ai::energy_level_pair;
using ai::energy_level_pairs;
using level = ai::operant_input_energy_level_struct;
using table = ai::operant_input_energy_levels_struct;
using records_test::on_pattern;

// A level holding the given values.
void fill(level& l, const std::vector<float>& values) {
    l.set_value_count(static_cast<int32_t>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) {
        l.values.at(static_cast<int>(i))->value = values[i];
    }
}

std::vector<float> values_of(level& l) {
    std::vector<float> out;
    for (int i = 0; i < l.values.size(); ++i) {
        out.push_back(l.values.at(i)->value);
    }
    return out;
}

// A table whose levels hold the given keys, level i being 10 × (i + 1).
void fill_keys(table& t, const std::vector<float>& keys) {
    t.levels.resize(static_cast<int>(keys.size()), false, false);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        t.levels.at(static_cast<int>(i))->key = keys[i];
        t.levels.at(static_cast<int>(i))->level = 10.0f * static_cast<float>(i + 1);
    }
}

TEST(EnergyLevel, ConstructsWithZeroKeyAndLevelAndAnEmptyValuesList) {
    on_pattern<level> l;
    EXPECT_EQ(std::bit_cast<uint32_t>(l->key), 0u);
    EXPECT_EQ(std::bit_cast<uint32_t>(l->level), 0u);
    EXPECT_EQ(l->values.head, nullptr);
    EXPECT_EQ(l->values.count, 0);
    EXPECT_EQ(l->values.cached_index, -1);

    on_pattern<table> t;
    EXPECT_EQ(t->levels.head, nullptr);
    EXPECT_EQ(t->value_count(), 0);
    EXPECT_EQ(t->lowest_level, 0.0f);
    EXPECT_EQ(t->best_key, 0.0f);
    EXPECT_EQ(t->current_level, 0.0f);
}

// The two walks over (this, other): each row gives both levels' values, the scale, and what
// add_scaled leaves in this level and what abs_sum_with returns. The walks go as far as the
// shorter list.
TEST(EnergyLevel, AddScaledAndAbsSumWalkTheValuesThatBothLevelsHold) {
    struct row {
        const char* name;
        std::vector<float> mine;
        std::vector<float> theirs;
        float x;
        std::vector<float> after_add;
        float abs_sum;
    };
    const std::vector<row> rows = {
        {"other without values", {1.0f, -2.0f}, {}, 3.0f, {1.0f, -2.0f}, 0.0f},
        {"equal lengths",
         {1.0f, -2.0f, 0.5f},
         {2.0f, 1.0f, -4.0f},
         0.5f,
         {2.0f, -1.5f, -1.5f},
         3.0f + 1.0f + 3.5f},
        {"this level shorter", {1.0f}, {2.0f, 5.0f, 7.0f}, 2.0f, {5.0f}, 3.0f},
        {"this level longer", {1.0f, 1.0f, 1.0f}, {-3.0f}, 1.0f, {-2.0f, 1.0f, 1.0f}, 2.0f},
        {"this level without values", {}, {2.0f, 5.0f}, 2.0f, {}, 0.0f},
    };
    const int64_t before = live_block_count();
    for (const row& r : rows) {
        level mine, theirs;
        fill(mine, r.mine);
        fill(theirs, r.theirs);
        // abs_sum_with reads the values as they were before the addition.
        EXPECT_EQ(mine.abs_sum_with(theirs), r.abs_sum) << r.name;
        mine.add_scaled(theirs, r.x);
        EXPECT_EQ(values_of(mine), r.after_add) << r.name;
        EXPECT_EQ(values_of(theirs), r.theirs) << r.name;
        mine.free_values();
        theirs.free_values();
    }
    EXPECT_EQ(live_block_count(), before);
}

TEST(EnergyLevel, AbsSumAddsFloatTermsInListOrder) {
    // 1e8 + 1 + 1 ... in float: each 1.0 is lost against 1e8 when added in order.
    level mine, theirs;
    fill(mine, {1.0e8f, 0.5f, 0.5f});
    fill(theirs, {0.0f, 0.5f, 0.5f});
    EXPECT_EQ(mine.abs_sum_with(theirs), 1.0e8f);
    mine.free_values();
    theirs.free_values();
}

TEST(EnergyLevel, ZeroValuesAndSetValueCountCoverEveryValueOverTwoSegments) {
    level l;
    l.set_value_count(1030);  // 1021 in the first segment, 9 in the second
    ASSERT_EQ(l.values.count, 2);
    EXPECT_EQ(l.values.at(1029)->value, 0.0f);
    for (int i = 0; i < 1030; ++i) {
        l.values.at(i)->value = static_cast<float>(i + 1);
    }
    l.zero_values();
    int non_zero = 0;
    for (int i = 0; i < 1030; ++i) {
        non_zero += l.values.at(i)->value != 0.0f ? 1 : 0;
    }
    EXPECT_EQ(non_zero, 0);
    l.set_value_count(-1);  // refused
    EXPECT_EQ(l.values.size(), 1030);
    l.free_values();
    EXPECT_EQ(l.values.head, nullptr);
}

TEST(EnergyLevel, FreeValuesOnALevelWithoutValuesOnlyLeavesItsHeaderEmpty) {
    level l;
    l.key = 2.0f;
    l.free_values();
    EXPECT_EQ(l.values.head, nullptr);
    EXPECT_EQ(l.values.count, 0);
    EXPECT_EQ(l.key, 2.0f);
}

TEST(EnergyLevel, ShrinkingToNoValuesKeepsOneEmptySegmentWhichFreeValuesLeavesInPlace) {
    const int64_t before = live_block_count();
    level l;
    fill(l, {1.0f, 2.0f, 3.0f});
    l.set_value_count(0);
    EXPECT_EQ(l.values.size(), 0);
    EXPECT_TRUE(l.values.tail_is_empty());
    EXPECT_EQ(live_block_count(), before + 1);
    l.free_values();
    EXPECT_TRUE(l.values.tail_is_empty());
    EXPECT_EQ(live_block_count(), before + 1);
    l.values.pop_back(true, true);  // the test gives the kept segment back
    EXPECT_EQ(live_block_count(), before);
}

TEST(EnergyLevels, ResetKeepsTheNumberOfLevelsWithFreshLevelsAndTheValueCount) {
    const int64_t before = live_block_count();
    table t;
    t.values_per_level = 5;
    t.lowest_level = -1.0f;
    t.best_key = 0.5f;
    t.current_level = 2.0f;
    fill_keys(t, {0.1f, 0.2f, 0.3f});
    for (int i = 0; i < 3; ++i) {
        fill(*t.levels.at(i), {1.0f, 2.0f, 3.0f, 4.0f, 5.0f});
    }
    const int64_t filled = live_block_count();
    EXPECT_EQ(filled, before + 4);  // one levels item and three values items

    t.reset();
    EXPECT_EQ(t.levels.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(t.levels.at(i)->key, 0.0f);
        EXPECT_EQ(t.levels.at(i)->level, 0.0f);
        EXPECT_EQ(t.levels.at(i)->values.head, nullptr);
    }
    EXPECT_EQ(t.value_count(), 5);
    EXPECT_EQ(t.lowest_level, 0.0f);
    EXPECT_EQ(t.best_key, 0.0f);
    EXPECT_EQ(t.current_level, 0.0f);
    EXPECT_EQ(live_block_count(), before + 1);  // the levels were freed with their values

    t.free_levels();
    EXPECT_EQ(t.levels.head, nullptr);
    EXPECT_EQ(live_block_count(), before);
}

TEST(EnergyLevels, FreeLevelsReleasesEveryLevelsValuesAcrossSegments) {
    const int64_t before = live_block_count();
    table t;
    t.levels.resize(150, false, false);  // 145 + 5: two items
    fill(*t.levels.at(0), {1.0f});
    fill(*t.levels.at(149), {1.0f, 2.0f});
    t.free_levels();
    EXPECT_EQ(t.levels.head, nullptr);
    EXPECT_EQ(live_block_count(), before);
}

TEST(SortedLevels, CopiesKeysWithTheirLevelsGreatestKeyFirst) {
    table t;
    fill_keys(t, {0.2f, 0.9f, 0.5f});
    energy_level_pairs sorted;
    table::sorted_levels(sorted, t);
    ASSERT_EQ(sorted.size(), 3u);
    EXPECT_EQ(sorted[0].key, 0.9f);
    EXPECT_EQ(sorted[0].level, 20.0f);
    EXPECT_EQ(sorted[1].key, 0.5f);
    EXPECT_EQ(sorted[1].level, 30.0f);
    EXPECT_EQ(sorted[2].key, 0.2f);
    EXPECT_EQ(sorted[2].level, 10.0f);
    t.free_levels();
}

TEST(SortedLevels, NeverShrinksTheDestinationAndSortsItsExtraEntriesWithTheRest) {
    table t;
    fill_keys(t, {0.2f, 0.9f});
    energy_level_pairs sorted = {{0.0f, 0.0f}, {0.0f, 0.0f}, {0.7f, 7.0f}, {-1.0f, 8.0f}};
    table::sorted_levels(sorted, t);
    ASSERT_EQ(sorted.size(), 4u);
    const float keys[] = {0.9f, 0.7f, 0.2f, -1.0f};
    const float levels[] = {20.0f, 7.0f, 10.0f, 8.0f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(sorted[i].key, keys[i]) << i;
        EXPECT_EQ(sorted[i].level, levels[i]) << i;
    }
    // An empty table changes nothing but the order of what the destination holds.
    table none;
    energy_level_pairs other = {{1.0f, 1.0f}, {3.0f, 3.0f}};
    table::sorted_levels(other, none);
    ASSERT_EQ(other.size(), 2u);
    EXPECT_EQ(other[0].key, 3.0f);
    t.free_levels();
}

TEST(SortedLevels, EqualKeysKeepTheirListOrderAndNaNKeysGoLast) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    table t;
    fill_keys(t, {nan, 0.5f, 0.5f, nan, 0.9f, -0.0f, 0.0f});
    energy_level_pairs sorted;
    table::sorted_levels(sorted, t);
    ASSERT_EQ(sorted.size(), 7u);
    // Levels identify the entries: level 10 × (list position + 1).
    const float expected_levels[] = {50.0f, 20.0f, 30.0f, 60.0f, 70.0f, 10.0f, 40.0f};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(sorted[i].level, expected_levels[i]) << i;
    }
    EXPECT_TRUE(std::isnan(sorted[5].key));
    EXPECT_TRUE(std::isnan(sorted[6].key));
    t.free_levels();
}

}  // namespace
