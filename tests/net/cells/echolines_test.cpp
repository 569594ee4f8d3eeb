// The echolines of the input and operant cells: pushes into the value ring, the windowed totals
// of the futureline elements with their clamps, and the accumulation of prototypes into the
// predicted cells by step mode.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <string>
#include <vector>

#include "cell_populations.h"
#include "net/cells/echolines.h"
#include "net/records/element_records.h"
#include "tests/math/float_bits.h"

namespace {

using ai::cell_value;

using cells_test::empty;
using math_test::nan;

// Equal bits, or both NaN, field by field.
testing::AssertionResult same_value_or_both_nan(const cell_value& actual,
                                                const cell_value& expected) {
    // Equal bits rather than `==` means 0.0f and -0.0f count as different, so a sign flip on zero
    // is caught; NaN is checked first because no NaN compares equal to anything and two NaNs may
    // carry different payload bits.
    const auto same = [](float a, float b) {
        return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof(float)) == 0;
    };
    if (same(actual.sum, expected.sum) && same(actual.weight, expected.weight)) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "got {" << actual.sum << ", " << actual.weight << "}, expected {" << expected.sum
           << ", " << expected.weight << "}";
}

// The futureline structure of one operant cell, built as a cell's init builds it: a ring of 33
// empty entries with write position -1 and four futureline elements.
struct futurelines_fixture {
    // The template argument 13 is used as it stands; every test in this file that builds a ring or
    // futureline list uses the same structure type.
    pipelines::futureline_structure<13> s;

    // init and destroy are paired, so each fixture is a fresh ring and element list and no test
    // sees another test's pushes.
    futurelines_fixture() { s.init(); }
    ~futurelines_fixture() { s.destroy(); }

    cell_value& entry(int i) { return s.ring.at(i)->value; }
    pipelines::futureline_element<13>& element(int k) { return *s.futurelines.at(k); }
    // This is the window total that update_echolines keeps in element k; the tests below read and
    // seed it directly.
    cell_value& total(int k) { return element(k).first_predicted.value; }

    // The push has to come first. update_echolines takes the entry at the write position as the
    // newest, and push_value is what advances that position, so the other order would fold in the
    // previous change again.
    void push_and_update(const cell_value& change) {
        ai::push_value(s.ring, &change);
        ai::update_echolines(s.ring, s.futurelines);
    }
};

TEST(ValueRing, PushesLandFromMinusOneOnEntryZeroAndWrapFromTheLastEntryToTheFirst) {
    futurelines_fixture f;
    const cell_value first{1.0f, 1.0f};
    ai::push_value(f.s.ring, &first);
    EXPECT_EQ(f.s.ring.write_position, 0);
    EXPECT_TRUE(same_value_or_both_nan(f.entry(0), first));
    EXPECT_TRUE(same_value_or_both_nan(f.entry(1), empty));

    // The write position is moved straight to the last entry without storing anything there, so
    // entry 32 stays empty. The next push then shows the wrap to entry 0.
    f.s.ring.write_position = 32;
    const cell_value wrapped{2.0f, 0.5f};
    ai::push_value(f.s.ring, &wrapped);
    EXPECT_EQ(f.s.ring.write_position, 0);
    EXPECT_TRUE(same_value_or_both_nan(f.entry(0), wrapped));
    EXPECT_TRUE(same_value_or_both_nan(f.entry(32), empty));

    // position_back counts back from the write position around the 33 entries: (0 − 3 + 33) mod 33
    // = 30. A write position of -1 reads as entry 32, the same entry update_echolines treats as
    // newest before any push.
    EXPECT_EQ(ai::position_back(f.s.ring, 0), 0);
    EXPECT_EQ(ai::position_back(f.s.ring, 3), 30);
    f.s.ring.write_position = -1;
    EXPECT_EQ(ai::position_back(f.s.ring, 0), 32);
}

TEST(Echolines, ElementKHoldsTheTotalOfTheNewestTwoToTheKChanges) {
    futurelines_fixture f;
    // After ten pushes, window 0 holds 10, window 1 holds 10 + 9 = 19, window 2 holds 10 + 9 + 8 +
    // 7 = 34 and window 3 holds 10 + 9 + … + 3 = 52. Each weight counts the changes in its window.
    for (int t = 1; t <= 10; ++t) {
        f.push_and_update(cell_value(static_cast<float>(t), 1.0f));
    }
    // Windows of 1, 2, 4 and 8 changes out of 1, 2, ..., 10.
    const cell_value expected[4] = {{10.0f, 1.0f}, {19.0f, 2.0f}, {34.0f, 4.0f}, {52.0f, 8.0f}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(same_value_or_both_nan(f.total(k), expected[k])) << "element " << k;
    }
}

// A plain reference: the totals of the newest 1, 2, 4, 8 changes of a history in which the
// entries not yet pushed are empty. Whole-number changes of weight 1 keep every total exact.
TEST(Echolines, TotalsFollowAPlainWindowSumAcrossTwoTurnsOfTheRing) {
    futurelines_fixture f;
    // This reference mirrors the ring: 33 entries, newest at the front, all empty before the first
    // push.
    std::deque<cell_value> newest_first(33, empty);
    // Seventy pushes take the ring round twice. The windows of 2, 4 and 8 are therefore checked
    // while they straddle the wrap from entry 32 back to entry 0.
    for (int t = 1; t <= 70; ++t) {
        // t % 7 − 3 runs from −3 to 3, so the windows see changes of both signs and of zero, and
        // the totals rise, fall and cross zero.
        const cell_value change(static_cast<float>(t % 7 - 3), 1.0f);
        f.push_and_update(change);
        newest_first.push_front(change);
        // Dropping the oldest entry keeps the reference the same length as the ring, matching the
        // ring overwriting its oldest change.
        newest_first.pop_back();
        for (int k = 0; k < 4; ++k) {
            // Summing in double and narrowing once stays exact for these whole numbers. Bit
            // equality therefore checks that the incremental float totals never drift from a full
            // recount.
            double sum = 0.0;
            double weight = 0.0;
            for (int j = 0; j < (1 << k); ++j) {
                sum += newest_first[j].sum;
                weight += newest_first[j].weight;
            }
            const cell_value expected(static_cast<float>(sum), static_cast<float>(weight));
            // ASSERT stops at the first bad total, since every later total builds on it.
            ASSERT_TRUE(same_value_or_both_nan(f.total(k), expected))
                << "push " << t << ", element " << k;
        }
    }
}

// Element 0 starts at `start`, the newest entry (position 1) is `newest`, the entry before it
// (position 0), which element 0 loses, is `leaving`.
struct clamp_case {
    std::string name;
    cell_value start;
    cell_value newest;
    cell_value leaving;
    cell_value expected;
};

TEST(Echolines, WindowTotalsAreClampedAfterTheAdditionAndAfterTheSubtraction) {
    const cell_value none{0.0f, 0.0f};
    // These cases show that a sum or weight of magnitude 0.0002 or 0.0003 counts as small, while
    // exactly 0.0004 stays. A small sum is set to zero and keeps its weight; a small weight
    // empties the whole value. NaN passes through both clamps.
    const std::vector<clamp_case> cases = {
        {"a small sum is cleared, the weight kept", empty, {0.0003f, 1.0f}, empty, {0.0f, 1.0f}},
        {"a negative small sum likewise", none, {-0.0003f, 1.0f}, none, {0.0f, 1.0f}},
        {"a weight of 0.0002 empties the value", none, {5.0f, 0.0002f}, none, empty},
        {"a weight of -0.0002 likewise", none, {5.0f, -0.0002f}, none, empty},
        {"a weight falling to about 0.0002 by the subtraction",
         {2.0f, 1.0f},
         none,
         {2.0f, 0.9998f},
         empty},
        {"a weight of exactly 0.0004 stays", none, {5.0f, 0.0004f}, none, {5.0f, 0.0004f}},
        {"a sum of exactly 0.0004 stays", none, {0.0004f, 1.0f}, none, {0.0004f, 1.0f}},
        {"the first clamp acts before the subtraction",
         none,
         {0.0003f, 0.0002f},
         {-5.0f, -1.0f},
         {5.0f, 1.0f}},
        {"a NaN sum is never clamped", none, {nan, 1.0f}, none, {nan, 1.0f}},
        {"a NaN weight is never clamped", none, {5.0f, nan}, none, {5.0f, nan}},
    };
    for (const clamp_case& c : cases) {
        // Each case gets its own fixture, so one case's total or entries cannot leak into the
        // next.
        futurelines_fixture f;
        f.total(0) = c.start;
        f.entry(1) = c.newest;
        f.entry(0) = c.leaving;
        // With the write position at 1, entry 1 is the newest change and entry 0 leaves element
        // 0's one-entry window. No push is made, so the position must still be 1 afterwards.
        f.s.ring.write_position = 1;
        ai::update_echolines(f.s.ring, f.s.futurelines);
        EXPECT_TRUE(same_value_or_both_nan(f.total(0), c.expected)) << c.name;
        EXPECT_EQ(f.s.ring.write_position, 1) << c.name;
    }
}

// Before any push the write position is -1. The update takes entry 32 as newest and entry 31 as
// the entry leaving window 0, giving 0 + 7 − 0 = 7, and it does not move the position.
TEST(Echolines, AnUpdateBeforeAnyPushReadsTheLastEntryAsTheNewest) {
    futurelines_fixture f;
    f.entry(32) = {7.0f, 1.0f};
    f.entry(31) = {0.0f, 0.0f};
    f.total(0) = {0.0f, 0.0f};
    ai::update_echolines(f.s.ring, f.s.futurelines);
    EXPECT_TRUE(same_value_or_both_nan(f.total(0), cell_value(7.0f, 1.0f)));
    EXPECT_EQ(f.s.ring.write_position, -1);
}

TEST(Echolines, EmptyListsAndEmptyRingsChangeNothingAndTheParameterHookChangesNothing) {
    futurelines_fixture f;
    f.push_and_update({3.0f, 1.0f});
    // Every element is snapshotted byte for byte, so a change to any field counts, not only the
    // totals.
    std::vector<unsigned char> before(4 * sizeof(pipelines::futureline_element<13>));
    for (int k = 0; k < 4; ++k) {
        std::memcpy(before.data() + k * sizeof(f.element(k)), &f.element(k), sizeof(f.element(k)));
    }
    const auto unchanged = [&](const char* what) {
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(std::memcmp(before.data() + k * sizeof(f.element(k)), &f.element(k),
                                  sizeof(f.element(k))),
                      0)
                << what << ", element " << k;
        }
    };

    ai::net_changed(f.s.futurelines);
    unchanged("net_changed");

    // A ring with no entries: push_value has nowhere to store, so the position stays -1, and the
    // update leaves the elements untouched.
    pipelines::value_ring<13> no_entries;
    linked_list::init_counted(no_entries);
    no_entries.write_position = -1;
    const cell_value change{1.0f, 1.0f};
    ai::push_value(no_entries, &change);
    EXPECT_EQ(no_entries.write_position, -1);
    ai::update_echolines(no_entries, f.s.futurelines);
    unchanged("a ring without entries");

    // A list with no elements must stay empty after the update; its head stays null.
    pipelines::futureline_list<13> no_elements;
    linked_list::init_counted(no_elements);
    ai::update_echolines(f.s.ring, no_elements);
    EXPECT_EQ(no_elements.head, nullptr);
}

TEST(PredictedCells, AddToPredictionStateSplitsTheActivationBetweenTheTwoPrototypes) {
    struct row {
        ai::prototype_record p;
        float a;
        cell_value expected;
    };
    const std::vector<row> rows = {
        // Weight 0.75 + 0.25, value 0.75·2 + 0.25·4.
        {{{2.0f, 1.0f}, {4.0f, 1.0f}, 0.25f}, 1.0f, {2.5f, 1.0f}},
        // w = 0: only the first prototype speaks, with factor a.
        {{{2.0f, 1.0f}, {4.0f, 1.0f}, 0.0f}, 0.5f, {0.5f, 0.5f}},
    };
    for (const row& r : rows) {
        pipelines::predicted_cell<13, 11> cell;
        cell.init();
        // The two prototypes are weighted 1 − w and w, times the activation a. For example, 0.75·2
        // + 0.25·4 = 2.5.
        ai::add_to_prediction_state(cell, r.p, r.a);
        EXPECT_TRUE(same_value_or_both_nan(cell.prediction_state.state, r.expected))
            << "w = " << r.p.w;
    }
}

TEST(PredictedCells, AnLPredictionContributionAddsItsRatioItsBlendAndOneCount) {
    using state_type = ai::l_prediction_state_struct_templ<cell_value, 0>;
    const auto state = [](float influence_sum, cell_value prediction, float count) {
        state_type s;
        s.influence_sum = influence_sum;
        s.prediction = prediction;
        s.contribution_count = count;
        return s;
    };
    struct row {
        std::string name;
        state_type start;
        cell_value r;
        float a;
        float b;
        state_type expected;
    };
    const state_type used = state(0.5f, {1.0f, 1.0f}, 3.0f);
    const state_type fresh = state(0.0f, empty, 0.0f);
    const std::vector<row> rows = {
        // d = 0.5·2 + 1 = 2: the sum grows by 0.25 / 2; weight 2 + 1, value 1 + 1 / 2.
        {"a weighted prototype", used, {2.0f, 1.0f}, 0.5f, 2.0f, state(0.625f, {4.5f, 3.0f}, 4)},
        // d = b + FLT_MIN = 2·FLT_MIN: the sum grows by 1 / d, the weight by d, the value by 0.
        {"an empty prototype for an empty target", fresh, empty, 1.0f, FLT_MIN,
         state(0x1p125f, {0.0f, 0x1.8p-125f}, 1)},
        // d = 3 + FLT_MIN, which is 3 in float.
        {"an empty prototype for a target of weight 3", fresh, empty, 1.0f, 3.0f,
         state(1.0f / 3.0f, {0.0f, 3.0f}, 1)},
        {"d = 0 from a zero activation and weight: skipped", used, {1.0f, 0.0f}, 0.0f, 5.0f, used},
        {"d = 0 from a cancelling weight: skipped", used, {1.0f, -2.0f}, 1.0f, 2.0f, used},
    };
    for (const row& r : rows) {
        state_type s = r.start;
        // Across the rows, d is a·b plus the weight of r, for example 0.5·2 + 1 = 2. In the two
        // skipped rows, 0·5 + 0 and 1·2 − 2 both give 0, and every field, the count included,
        // stays as it was.
        ai::accumulate(s, r.r, r.a, r.b);
        EXPECT_EQ(s.influence_sum, r.expected.influence_sum) << r.name;
        EXPECT_TRUE(same_value_or_both_nan(s.prediction, r.expected.prediction)) << r.name;
        EXPECT_EQ(s.contribution_count, r.expected.contribution_count) << r.name;
    }
}

TEST(PredictedCells, AddToLPredictionsFeedsBothStatesAgainstTheWeightOfTheCellsValue) {
    pipelines::predicted_cell<1, 11> cell;
    cell.init();
    // The weight 3 of this value is the b in d, so d = 1·3 + 1 for each prototype.
    cell.value = {9.0f, 3.0f};
    // d = 1·3 + 1 = 4 for both prototypes.
    ai::add_to_l_predictions(cell, {{2.0f, 1.0f}, {6.0f, 1.0f}, 0.75f}, 1.0f);
    // w = 0.75 does not split the prototypes here. The first l-state takes all of the first
    // prototype and the second takes all of the second, each with weight d = 4 and influence 1/d =
    // 0.25.
    EXPECT_TRUE(same_value_or_both_nan(cell.first_l_prediction.prediction, {2.0f, 4.0f}));
    EXPECT_EQ(cell.first_l_prediction.influence_sum, 0.25f);
    EXPECT_EQ(cell.first_l_prediction.contribution_count, 1.0f);
    EXPECT_TRUE(same_value_or_both_nan(cell.second_l_prediction.prediction, {6.0f, 4.0f}));
    EXPECT_EQ(cell.second_l_prediction.influence_sum, 0.25f);
    EXPECT_EQ(cell.second_l_prediction.contribution_count, 1.0f);
    // The plain prediction state is a separate path from the l-predictions and stays empty.
    EXPECT_TRUE(same_value_or_both_nan(cell.prediction_state.state, empty));
}

TEST(PredictedCells, TheStepModeSelectsTheCellThatReceivesAPrototype) {
    struct row {
        int32_t mode;
        bool first_state;
        bool first_statistics;
        bool second_state;
        bool third_state;
    };
    const std::vector<row> rows = {
        {ai::step_mode_step, true, true, false, false},
        {ai::step_mode_anneal, false, false, true, false},
        {ai::step_mode_evaluate, false, false, false, true},
        {ai::step_mode_none, false, false, false, false},
        {7, false, false, false, false},
        {-1, false, false, false, false},
    };
    const ai::prototype_record p{{2.0f, 1.0f}, {4.0f, 1.0f}, 0.25f};
    for (const row& r : rows) {
        // A fresh element for each mode, destroyed at the end of the row, so each row sees exactly
        // one accumulate_for_step_mode call.
        pipelines::futureline_element<1> e;
        e.init();
        // A nonzero value weight gives d = 1·1 + 1 = 2. This keeps the l-statistics from being
        // skipped, so in step mode their counts reach 1.
        e.first_predicted.value = {1.0f, 1.0f};
        ai::accumulate_for_step_mode(e, p, 1.0f, r.mode);
        // A cell counts as changed when its state is no longer bit-equal to empty.
        const auto changed = [](const cell_value& v) { return !same_value_or_both_nan(v, empty); };
        EXPECT_EQ(changed(e.first_predicted.prediction_state.state), r.first_state) << r.mode;
        EXPECT_EQ(e.first_predicted.first_l_prediction.contribution_count == 1.0f,
                  r.first_statistics)
            << r.mode;
        EXPECT_EQ(e.first_predicted.second_l_prediction.contribution_count == 1.0f,
                  r.first_statistics)
            << r.mode;
        EXPECT_EQ(changed(e.second_predicted.prediction_state.state), r.second_state) << r.mode;
        EXPECT_EQ(changed(e.third_predicted.prediction_state.state), r.third_state) << r.mode;
        // In no mode, including the unknown 7 and -1, does the fourth predicted cell receive
        // anything.
        EXPECT_FALSE(changed(e.fourth_predicted.prediction_state.state)) << r.mode;
        // Only the first predicted cell's l-statistics are ever fed; anneal and evaluate modes
        // reach just the plain state of the second and third cells.
        EXPECT_EQ(e.second_predicted.first_l_prediction.contribution_count, 0.0f) << r.mode;
        EXPECT_EQ(e.third_predicted.first_l_prediction.contribution_count, 0.0f) << r.mode;
        e.destroy();
    }
}

}  // namespace
