// The energy-level tables and their entries: constructed and empty states, the estimates and the
// nearest-entry search, the value walks (sums, baselines, scalings, zeroing, scaled additions and
// absolute sums against another level) with lists of unequal lengths, resizing, moving, releasing
// and resetting without leaks, the kept empty segment of a values list, and the sorted copies with
// their ordering of equal and NaN keys.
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

// A level whose values list holds no value but one kept empty segment.
void keep_empty_values_segment(level& l) {
    fill(l, {1.0f});
    l.set_value_count(0);
}

// Runs work(mine, theirs) on two levels holding the given values, then releases both.
template <class Work>
void with_levels(const std::vector<float>& mine_values, const std::vector<float>& their_values,
                 Work&& work) {
    level mine, theirs;
    fill(mine, mine_values);
    fill(theirs, their_values);
    work(mine, theirs);
    mine.free_values();
    theirs.free_values();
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

struct entry {
    float key;
    float level;
};

// A table with the given entries (no values) and current level.
void fill_entries(table& t, const std::vector<entry>& entries, float current_level) {
    t.levels.resize(static_cast<int>(entries.size()), false, false);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        t.levels.at(static_cast<int>(i))->key = entries[i].key;
        t.levels.at(static_cast<int>(i))->level = entries[i].level;
    }
    t.current_level = current_level;
}

// The position of an entry of the table, -1 for none.
int position_of(table& t, const ai::operant_input_energy_level_struct* found) {
    for (int i = 0; i < t.levels.size(); ++i) {
        if (t.levels.at(i) == found) {
            return i;
        }
    }
    return -1;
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

// subtract_values over (this, baseline): each row gives both entries' values and what this entry
// holds afterwards. The walk goes as far as the shorter list; the baseline never changes.
TEST(EnergyLevel, SubtractValuesTakesTheBaselineFromTheValuesThatBothEntriesHold) {
    struct row {
        const char* name;
        std::vector<float> mine;
        std::vector<float> baseline;
        std::vector<float> after;
    };
    const std::vector<row> rows = {
        {"equal lengths", {1.0f, -2.0f, 0.5f}, {2.0f, 1.0f, -4.0f}, {-1.0f, -3.0f, 4.5f}},
        {"baseline without values", {1.0f, -2.0f}, {}, {1.0f, -2.0f}},
        {"this entry shorter", {1.0f}, {2.0f, 5.0f, 7.0f}, {-1.0f}},
        {"this entry longer", {1.0f, 1.0f, 1.0f}, {-3.0f}, {4.0f, 1.0f, 1.0f}},
        {"this entry without values", {}, {2.0f, 5.0f}, {}},
    };
    const int64_t before = live_block_count();
    for (const row& r : rows) {
        with_levels(r.mine, r.baseline, [&](level& mine, level& baseline) {
            mine.subtract_values(baseline);
            EXPECT_EQ(values_of(mine), r.after) << r.name;
            EXPECT_EQ(values_of(baseline), r.baseline) << r.name;
        });
    }
    EXPECT_EQ(live_block_count(), before);
}

// add_scaled and abs_sum_with over (this, other): each row gives both levels' values, the scale,
// what abs_sum_with returns (read before the addition) and what add_scaled leaves in this level.
// Both walks are driven by other's values and end where either list ends; other never changes.
TEST(EnergyLevel, AddScaledAndAbsSumWalkOthersValuesInStepWithThisLevels) {
    struct row {
        const char* name;
        std::vector<float> mine;
        std::vector<float> theirs;
        float x;
        float abs_sum;
        std::vector<float> after_add;
    };
    const std::vector<row> rows = {
        {"other without values", {1.0f, -2.0f}, {}, 3.0f, 0.0f, {1.0f, -2.0f}},
        // |3|, |-1|, |-3.5|: the absolute value of each sum, not the sum of absolute values.
        {"equal lengths",
         {1.0f, -2.0f, 0.5f},
         {2.0f, 1.0f, -4.0f},
         0.5f,
         3.0f + 1.0f + 3.5f,
         {2.0f, -1.5f, -1.5f}},
        {"this level shorter", {1.0f}, {2.0f, 5.0f, 7.0f}, 2.0f, 3.0f, {5.0f}},
        {"this level longer", {1.0f, 1.0f, 1.0f}, {-3.0f}, 1.0f, 2.0f, {-2.0f, 1.0f, 1.0f}},
        {"this level without values", {}, {2.0f, 5.0f}, 2.0f, 0.0f, {}},
    };
    const int64_t before = live_block_count();
    for (const row& r : rows) {
        with_levels(r.mine, r.theirs, [&](level& mine, level& theirs) {
            EXPECT_EQ(mine.abs_sum_with(theirs), r.abs_sum) << r.name;
            mine.add_scaled(theirs, r.x);
            EXPECT_EQ(values_of(mine), r.after_add) << r.name;
            EXPECT_EQ(values_of(theirs), r.theirs) << r.name;
        });
    }
    EXPECT_EQ(live_block_count(), before);
}

TEST(EnergyLevel, AbsSumFormsEachTermAndTheTotalInFloatInListOrder) {
    struct row {
        const char* name;
        std::vector<float> mine;
        std::vector<float> theirs;
        float sum;
    };
    const std::vector<row> rows = {
        // 1e8 + 4 rounds to 1e8 in float (ties to even), so the total is 8 + 1e8 = 100000008; a
        // term kept in double (100000004) would make it 100000012, which rounds to 100000016.
        {"float terms", {0.0f, 1.0e8f}, {8.0f, 4.0f}, 100000008.0f},
        // 1e8 + 4 rounds back to 1e8, twice; in double, or in the other order (4 + 4 + 1e8), the
        // total would be 100000008.
        {"float total in list order", {1.0e8f, 0.0f, 0.0f}, {0.0f, 4.0f, -4.0f}, 1.0e8f},
    };
    for (const row& r : rows) {
        with_levels(r.mine, r.theirs, [&](level& mine, level& theirs) {
            EXPECT_EQ(std::bit_cast<uint32_t>(mine.abs_sum_with(theirs)),
                      std::bit_cast<uint32_t>(r.sum))
                << r.name;
        });
    }
}

// A level as scratch over 1030 values (1021 in the first segment, 9 in the second): sized, zeroed,
// two scaled additions, a sum against another level, released without a block left behind.
TEST(EnergyLevel, ScratchUseCoversEveryValueOverTwoSegments) {
    const int64_t before = live_block_count();
    constexpr int n = 1030;
    level scratch, terms;
    scratch.set_value_count(n);
    terms.set_value_count(n);
    ASSERT_EQ(scratch.values.count, 2);
    for (int i = 0; i < n; ++i) {
        scratch.values.at(i)->value = -7.0f;
        terms.values.at(i)->value = static_cast<float>(i % 3);
    }
    scratch.zero_values();
    EXPECT_EQ(values_of(scratch), std::vector<float>(n, 0.0f));
    scratch.add_scaled(terms, 2.0f);
    scratch.add_scaled(terms, -0.5f);
    for (int i : {0, 1, 2, 1020, 1021, 1022, 1029}) {
        EXPECT_EQ(scratch.values.at(i)->value, 1.5f * static_cast<float>(i % 3)) << i;
    }
    // Each term is 2.5 × (i % 3): 343 values of 0, 2.5 and 5 each, and one more 0 at 1029.
    EXPECT_EQ(scratch.abs_sum_with(terms), 343.0f * 2.5f + 343.0f * 5.0f);
    scratch.free_values();
    terms.free_values();
    EXPECT_EQ(live_block_count(), before);
}

TEST(EnergyLevel, ValueSumAddsInFloatInListOrderFromZero) {
    struct row {
        const char* name;
        std::vector<float> values;
        float sum;
    };
    const std::vector<row> rows = {
        {"no values", {}, 0.0f},
        {"negative zero alone", {-0.0f}, 0.0f},  // 0.0 + -0.0 is +0.0
        {"mixed signs", {1.5f, -4.0f, 0.25f}, -2.25f},
        // 1e8 + 4 rounds back to 1e8 (ties to even), twice; 4 + 4 + 1e8 would be 100000008.
        {"float rounding after each addition", {1.0e8f, 4.0f, 4.0f}, 1.0e8f},
    };
    for (const row& r : rows) {
        level l;
        fill(l, r.values);
        EXPECT_EQ(std::bit_cast<uint32_t>(l.value_sum()), std::bit_cast<uint32_t>(r.sum)) << r.name;
        l.free_values();
    }
}

TEST(EnergyLevel, SetValueCountScaleAndSumCoverEveryValueOverTwoSegments) {
    level l;
    l.set_value_count(1030);  // 1021 in the first segment, 9 in the second
    ASSERT_EQ(l.values.count, 2);
    EXPECT_EQ(l.values.at(1029)->value, 0.0f);
    for (int i = 0; i < 1030; ++i) {
        l.values.at(i)->value = 1.0f;
    }
    l.level = 3.0f;
    l.scale(2.0f);
    EXPECT_EQ(l.level, 6.0f);
    EXPECT_EQ(l.values.at(0)->value, 2.0f);
    EXPECT_EQ(l.values.at(1020)->value, 2.0f);
    EXPECT_EQ(l.values.at(1021)->value, 2.0f);
    EXPECT_EQ(l.values.at(1029)->value, 2.0f);
    EXPECT_EQ(l.value_sum(), 2060.0f);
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

// Each row: the entries (key, level), the current level L, the move (a from b), and the
// estimate worked out by hand from the linear rule.
TEST(MinLevelEstimate, InterpolatesFromLTowardsTheBestEntryBelowIt) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct row {
        const char* name;
        std::vector<entry> entries;
        float excess;
        float a;
        float b;
        float expected;
    };
    // One entry at key 4 with level 0, below L = 2, the move starting from b = 0.
    const std::vector<entry> one = {{4.0f, 0.0f}};
    const std::vector<row> rows = {
        {"no entry", {}, 2.0f, 4.0f, 0.0f, 0.0f},
        {"no entry, a = b", {}, 2.0f, 1.0f, 1.0f, 0.0f},
        {"no entry, NaN", {}, 2.0f, nan, nan, 0.0f},
        {"a = b gives L", one, 2.0f, 1.0f, 1.0f, 2.0f},
        {"a at the key gives the level", one, 2.0f, 4.0f, 0.0f, 0.0f},
        {"a halfway from b to the key: L + (v - L) / 2", one, 2.0f, 2.0f, 0.0f, 1.0f},
        {"a halfway past the key", one, 2.0f, 6.0f, 0.0f, 1.0f},
        {"a as far from the key as b, beyond it", one, 2.0f, 8.0f, 0.0f, 2.0f},
        {"a farther than b, on b's side", one, 2.0f, -1.0f, 0.0f, 2.0f},
        {"a farther than b, beyond the key", one, 2.0f, 10.0f, 0.0f, 2.0f},
        {"key equal to b gives L whatever its level", {{0.0f, -100.0f}}, 2.0f, 3.0f, 0.0f, 2.0f},
        {"key equal to b and a", {{0.0f, -100.0f}}, 2.0f, 0.0f, 0.0f, 2.0f},
        {"an entry above L never raises it", {{4.0f, 10.0f}}, 2.0f, 4.0f, 0.0f, 2.0f},
        {"the best entry wins (second)", {{4.0f, 0.0f}, {-4.0f, -6.0f}}, 2.0f, -2.0f, 0.0f, -2.0f},
        {"the best entry wins (first)", {{4.0f, 0.0f}, {-4.0f, -6.0f}}, 2.0f, 2.0f, 0.0f, 1.0f},
        {"negative L", {{1.0f, -3.0f}}, -1.0f, 1.0f, 0.0f, -3.0f},
        // NaN b matches no key: the quotient is NaN, so w is NaN and so is the estimate.
        {"NaN b", {{0.0f, 0.0f}}, 2.0f, 0.0f, nan, nan},
        // min and max give their second operand on NaN: a NaN level poisons the running result,
        // and a later entry replaces it.
        {"NaN level last", {{4.0f, 0.0f}, {4.0f, nan}}, 2.0f, 2.0f, 0.0f, nan},
        {"NaN level first", {{4.0f, nan}, {4.0f, 0.0f}}, 2.0f, 2.0f, 0.0f, 1.0f},
    };
    for (const row& r : rows) {
        table t;
        fill_entries(t, r.entries, r.excess);
        const float estimate = t.min_level_estimate(r.a, r.b);
        if (std::isnan(r.expected)) {
            EXPECT_TRUE(std::isnan(estimate)) << r.name << ": " << estimate;
        } else {
            EXPECT_EQ(estimate, r.expected) << r.name;
        }
        t.free_levels();
    }
}

TEST(NearestKeyInTable, FindsTheFirstOfTheNearestEntries) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct row {
        const char* name;
        std::vector<float> keys;
        float x;
        int expected;  // position in the table, -1 for none
    };
    const std::vector<row> rows = {
        {"no entry", {}, 0.0f, -1},
        {"nearest in the middle", {0.5f, -1.0f, 0.1f, 2.0f}, 0.0f, 2},
        {"exact key", {0.5f, 0.25f}, 0.25f, 1},
        {"tie: the earlier, below", {-1.0f, 1.0f}, 0.0f, 0},
        {"tie: the earlier, above", {1.0f, -1.0f}, 0.0f, 0},
        {"equal keys: the first", {3.0f, 2.0f, 2.0f}, 2.0f, 1},
        {"NaN key ignored", {nan, 3.0f}, 0.0f, 1},
        {"NaN x finds none", {0.0f, 1.0f}, nan, -1},
        {"infinite distance finds none", {0.0f}, inf, -1},
    };
    for (const row& r : rows) {
        table t;
        fill_keys(t, r.keys);
        EXPECT_EQ(position_of(t, t.nearest_key_in_table(r.x)), r.expected) << r.name;
        t.free_levels();
    }
}

TEST(EnergyLevels, MakeRelativeSubtractsTheLowestLevelFromEveryEntry) {
    table t;
    fill_entries(t, {{0.1f, 3.0f}, {0.2f, 1.0f}, {0.3f, 5.5f}}, 2.0f);
    fill(*t.levels.at(0), {7.0f});
    t.lowest_level = 1.0f;
    t.best_key = 0.2f;
    t.make_relative();
    EXPECT_EQ(t.levels.at(0)->level, 2.0f);
    EXPECT_EQ(t.levels.at(1)->level, 0.0f);
    EXPECT_EQ(t.levels.at(2)->level, 4.5f);
    EXPECT_EQ(t.lowest_level, 0.0f);
    // Keys, values, the best key and the current level stay.
    EXPECT_EQ(t.levels.at(2)->key, 0.3f);
    EXPECT_EQ(values_of(*t.levels.at(0)), std::vector<float>{7.0f});
    EXPECT_EQ(t.best_key, 0.2f);
    EXPECT_EQ(t.current_level, 2.0f);
    t.free_levels();
}

TEST(EnergyLevels, ScaleMultipliesTheExcessTheLowestLevelAndEveryEntrysLevelAndValues) {
    table t;
    fill_entries(t, {{0.7f, 2.0f}, {-0.5f, 6.0f}}, 4.0f);
    fill(*t.levels.at(0), {1.0f, -2.0f});
    t.lowest_level = 2.0f;
    t.best_key = 0.7f;
    t.values_per_level = 2;
    t.scale(0.5f);
    EXPECT_EQ(t.current_level, 2.0f);
    EXPECT_EQ(t.lowest_level, 1.0f);
    EXPECT_EQ(t.best_key, 0.7f);
    EXPECT_EQ(t.value_count(), 2);
    EXPECT_EQ(t.levels.at(0)->key, 0.7f);
    EXPECT_EQ(t.levels.at(0)->level, 1.0f);
    EXPECT_EQ(t.levels.at(1)->level, 3.0f);
    EXPECT_EQ(values_of(*t.levels.at(0)), (std::vector<float>{0.5f, -1.0f}));
    EXPECT_TRUE(values_of(*t.levels.at(1)).empty());
    t.free_levels();
}

TEST(SetLevelCount, GrowsWithEmptyEntriesAndKeepsTheEntriesThatStay) {
    table t;
    t.set_level_count(2);
    ASSERT_EQ(t.levels.size(), 2);
    t.levels.at(0)->key = 0.5f;
    t.levels.at(0)->level = 3.0f;
    fill(*t.levels.at(1), {1.0f, 2.0f});
    t.set_level_count(150);  // 145 + 5: a second item
    ASSERT_EQ(t.levels.size(), 150);
    EXPECT_EQ(t.levels.count, 2);
    EXPECT_EQ(t.levels.at(0)->key, 0.5f);
    EXPECT_EQ(t.levels.at(0)->level, 3.0f);
    EXPECT_EQ(values_of(*t.levels.at(1)), (std::vector<float>{1.0f, 2.0f}));
    for (int i : {2, 144, 145, 149}) {
        EXPECT_EQ(t.levels.at(i)->key, 0.0f) << i;
        EXPECT_EQ(t.levels.at(i)->level, 0.0f) << i;
        EXPECT_EQ(t.levels.at(i)->values.head, nullptr) << i;
    }
    t.set_level_count(-1);  // refused
    EXPECT_EQ(t.levels.size(), 150);
    t.free_levels();
}

TEST(SetLevelCount, ShrinkingFreesTheRemovedEntriesValuesAndEveryEmptiedItem) {
    const int64_t before = live_block_count();
    table t;
    t.set_level_count(150);
    fill(*t.levels.at(0), {1.0f});
    fill(*t.levels.at(146), {1.0f, 2.0f});
    keep_empty_values_segment(*t.levels.at(147));
    ASSERT_TRUE(t.levels.at(147)->values.tail_is_empty());
    EXPECT_EQ(live_block_count(), before + 5);  // two levels items, three values items

    t.set_level_count(145);  // the second levels item empties: it goes with 146 and 147's values
    EXPECT_EQ(t.levels.size(), 145);
    EXPECT_EQ(t.levels.count, 1);
    EXPECT_EQ(values_of(*t.levels.at(0)), std::vector<float>{1.0f});
    EXPECT_EQ(live_block_count(), before + 2);

    // A kept empty tail of the levels list goes too, when the count stays or falls.
    t.levels.resize(146, false, false);
    t.levels.pop_back(false, false);
    ASSERT_TRUE(t.levels.tail_is_empty());
    EXPECT_EQ(live_block_count(), before + 3);
    t.set_level_count(145);
    EXPECT_FALSE(t.levels.tail_is_empty());
    EXPECT_EQ(live_block_count(), before + 2);

    t.set_level_count(0);
    EXPECT_EQ(t.levels.head, nullptr);
    EXPECT_EQ(live_block_count(), before);
}

TEST(SetLevelCount, AHundredGrowAndShrinkRoundsLeaveTheLiveBlockCountWhereItStarted) {
    const int64_t before = live_block_count();
    table t;
    for (int round = 0; round < 100; ++round) {
        const int grown = 140 + round % 20;  // one item, or two
        t.set_level_count(grown);
        fill(*t.levels.at(grown - 1), {1.0f, 2.0f});
        fill(*t.levels.at(round % 3), {3.0f});
        keep_empty_values_segment(*t.levels.at(grown - 2));
        t.set_level_count(round % 4);  // 0 to 3 entries stay, entries 0 to 2 may keep values
    }
    t.set_level_count(0);
    EXPECT_EQ(t.levels.head, nullptr);
    EXPECT_EQ(live_block_count(), before);
}

TEST(MoveFrom, HandsTheLevelsAndFieldsOverAndReleasesWhatTheTableHeld) {
    const int64_t before = live_block_count();
    table cell;
    cell.set_level_count(3);
    fill(*cell.levels.at(0), {1.0f});
    keep_empty_values_segment(*cell.levels.at(2));
    cell.values_per_level = 9;
    cell.current_level = 9.0f;

    table fresh;
    fresh.set_level_count(2);
    fresh.levels.at(1)->key = 0.25f;
    fresh.levels.at(1)->level = 6.0f;
    fill(*fresh.levels.at(1), {5.0f, 6.0f});
    fresh.values_per_level = 2;
    fresh.lowest_level = 1.0f;
    fresh.best_key = 0.25f;
    fresh.current_level = 0.5f;
    const auto* moved_head = fresh.levels.head;
    const auto* moved_entry = fresh.levels.at(1);
    EXPECT_EQ(live_block_count(), before + 5);  // three items in the cell's table, two in the new

    cell.move_from(fresh);
    EXPECT_EQ(live_block_count(), before + 2);  // nothing copied, the old table released
    EXPECT_EQ(cell.levels.head, moved_head);
    EXPECT_EQ(cell.levels.size(), 2);
    EXPECT_EQ(cell.levels.at(1), moved_entry);
    EXPECT_EQ(values_of(*cell.levels.at(1)), (std::vector<float>{5.0f, 6.0f}));
    EXPECT_EQ(cell.value_count(), 2);
    EXPECT_EQ(cell.lowest_level, 1.0f);
    EXPECT_EQ(cell.best_key, 0.25f);
    EXPECT_EQ(cell.current_level, 0.5f);
    EXPECT_EQ(fresh.levels.head, nullptr);
    EXPECT_EQ(fresh.levels.size(), 0);
    EXPECT_EQ(fresh.value_count(), 0);
    EXPECT_EQ(fresh.current_level, 0.0f);

    // The emptied source can be destroyed as a list row would be; a move onto itself changes
    // nothing.
    fresh.free_levels();
    cell.move_from(cell);
    EXPECT_EQ(cell.levels.size(), 2);
    cell.free_levels();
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
