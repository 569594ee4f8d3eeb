// The operant and input energies: the cumulative futureline values, the weighted terms of the two
// cell kinds, the three forms of the sums over a hand-built net of one operant and three inputs
// (every expected energy worked out by hand below), and the trace rows that a traced sum grows
// and overwrites.
#include "net/cells/energy_levels.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <vector>

#include "runtime/memory_manager.h"

namespace {

using ai::cell_value;
using ai::energy_trace_table;
using entry = ai::operant_input_energy_level_struct;

// The cell lists of a small net, each cell in its empty state with four futureline elements.
// The prediction states of the futureline elements' cells are set per test.
struct small_net {
    pipelines::operants_root operants;
    pipelines::inputs_root inputs;

    small_net(int operant_count, int input_count) {
        operants.grow_to(operant_count);
        inputs.grow_to(input_count);
    }
    ~small_net() {
        operants.clear();
        inputs.clear();
    }
    small_net(const small_net&) = delete;
    small_net& operator=(const small_net&) = delete;

    pipelines::operant_cell& operant(int a) { return *operants.at(a); }
    pipelines::input_cell& input(int a) { return *inputs.at(a); }
};

// Sets the prediction states of the third cells of a cell's four futureline elements, and of the
// second cells to {0.25, 1.0}.
template <class Cell>
void predict(Cell& cell, const std::vector<cell_value>& third) {
    auto& futurelines = cell.echoline_container.futurelines;
    for (int k = 0; k < 4; ++k) {
        futurelines.at(k)->third_predicted.prediction_state.state = third[k];
        futurelines.at(k)->second_predicted.prediction_state.state = cell_value(0.25f, 1.0f);
    }
}

template <class Cell>
cell_value cumulative(Cell& cell, int k) {
    return cell.echoline_container.futurelines.at(k)->fourth_predicted.prediction_state.state;
}

void set_table(ai::operant_input_energy_levels_struct& table,
               const std::vector<std::pair<float, float>>& entries, float current_level) {
    table.set_level_count(static_cast<int32_t>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        table.levels.at(static_cast<int>(i))->key = entries[i].first;
        table.levels.at(static_cast<int>(i))->level = entries[i].second;
    }
    table.current_level = current_level;
}

std::vector<float> values_of(entry& e) {
    std::vector<float> out;
    for (int i = 0; i < e.values.size(); ++i) {
        out.push_back(e.values.at(i)->value);
    }
    return out;
}

// The hand-worked net: one operant and three inputs.
//
// Operant: reference {0.5, 1} (value 0.5), value {0.25, 1}; third-cell predictions with the
// values 0.25, -0.5, none (empty) and 1.0 (weights 1, 1, FLT_MIN, 2). Cumulative values (values
// add, weights add): 0.75 (w 2), 0.25 (w 3), 0.25 (w 3), 1.25 (w 5). Each term is |midpoint of
// the previous and this cumulative value − 0.25|, the first previous being the reference:
//   |(0.5 + 0.75) / 2 − 0.25| = 0.375, |(0.75 + 0.25) / 2 − 0.25| = 0.25,
//   |(0.25 + 0.25) / 2 − 0.25| = 0,     |(0.25 + 1.25) / 2 − 0.25| = 0.5;
// energy 0.375 × 1 + 0.25 × 2 + 0 × 4 + 0.5 × 8 = 4.875 (any other weights give another sum).
//
// Input 0: an empty table: energy 0.
// Input 1: trial value {0, 1}; table L = 2, one entry (key 4, level 0); predictions of value 2
// (weight 1) on every element, so the cumulative values are 2, 4, 6, 8. Estimates of moving
// from 0: none 2 (no move), 1 (halfway to the key), 0 (at it), 1 (halfway past), 2 (as far past
// it as 0 is before it). Terms, each the midpoint of this and the previous estimate: 1.5, 0.5,
// 0.5, 1.5; energy 1.5 + 1 + 2 + 12 = 16.5.
// Input 2: input {100, 1} but trial value {1, 1}, which the energy starts from; table L = 1,
// entries (key 3, level -1) and (key 1, level -5), the second at the starting value and so
// always estimated as L. Predictions of values 1, 0, 1, -4: cumulative values 2, 2, 3, -1.
// Estimates: none 1, then 0, 0, -1, 1 (w = 0.5, 0.5, 1, 0 of the step -2 below L). Terms 0.5, 0,
// -0.5, 0; energy 0.5 + 0 - 2 + 0 = -1.5.
// Input sum: 0 + 16.5 - 1.5 = 15.
struct worked_net : small_net {
    worked_net() : small_net(1, 3) {
        pipelines::operant_cell& o = operant(0);
        o.reference() = cell_value(0.5f, 1.0f);
        o.value() = cell_value(0.25f, 1.0f);
        predict(o, {{0.25f, 1.0f}, {-0.5f, 1.0f}, cell_value(), {2.0f, 2.0f}});

        predict(input(0), {{1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}});
        input(0).trial_value() = cell_value(0.5f, 1.0f);

        input(1).trial_value() = cell_value(0.0f, 1.0f);
        input(1).input() = cell_value(7.0f, 1.0f);
        set_table(input(1).energy_levels(), {{4.0f, 0.0f}}, 2.0f);
        predict(input(1), {{2.0f, 1.0f}, {2.0f, 1.0f}, {2.0f, 1.0f}, {2.0f, 1.0f}});

        input(2).trial_value() = cell_value(1.0f, 1.0f);
        input(2).input() = cell_value(100.0f, 1.0f);
        set_table(input(2).energy_levels(), {{3.0f, -1.0f}, {1.0f, -5.0f}}, 1.0f);
        predict(input(2), {{1.0f, 1.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {-4.0f, 1.0f}});
    }
};

constexpr float operant_energy = 4.875f;
constexpr float input_energies[] = {0.0f, 16.5f, -1.5f};
constexpr float input_sum = 15.0f;

TEST(ChainFuturelineValues, AddsValuesAndWeightsIntoTheFourthCells) {
    worked_net net;
    pipelines::operant_cell& o = net.operant(0);
    ai::chain_futureline_values(o.reference(), o.echoline_container.futurelines);
    const cell_value expected[] = {{1.5f, 2.0f}, {0.75f, 3.0f}, {0.75f, 3.0f}, {6.25f, 5.0f}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(cumulative(o, k).sum, expected[k].sum) << k;
        EXPECT_EQ(cumulative(o, k).weight, expected[k].weight) << k;
    }
    // The third cells are read, not changed.
    EXPECT_EQ(o.echoline_container.futurelines.at(1)->third_predicted.prediction_state.state.sum,
              -0.5f);
}

TEST(CellEnergy, OperantAndInputEnergiesOfTheWorkedNet) {
    worked_net net;
    EXPECT_EQ(ai::operant_cell_energy(net.operant(0), nullptr), operant_energy);
    for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(ai::input_cell_energy(net.input(a), nullptr), input_energies[a]) << a;
    }
    // The energies leave the cumulative values in the elements: input 2's start from its trial
    // value 1, not from its input 100.
    EXPECT_EQ(ai::cell_value_ratio(cumulative(net.input(2), 3)), -1.0f);
}

TEST(CellEnergy, AnOperantWhoseCourseStaysOnItsValueHasNoEnergy) {
    small_net net(1, 0);
    pipelines::operant_cell& o = net.operant(0);
    o.reference() = cell_value(1.5f, 3.0f);  // value 0.5
    o.value() = cell_value(0.5f, 1.0f);
    predict(o, {{0.0f, 1.0f}, {0.0f, 2.0f}, {0.0f, 1.0f}, {0.0f, 4.0f}});
    EXPECT_EQ(ai::operant_cell_energy(o, nullptr), 0.0f);
}

TEST(CellEnergy, TermsOfSingleElements) {
    // The midpoint's value is compared with the target's value; the target's weight takes part
    // only through the subtraction's smaller weight, which the value does not show.
    EXPECT_EQ(ai::operant_energy_term({1.0f, 1.0f}, {3.0f, 1.0f}, {2.0f, 4.0f}), 1.5f);
    EXPECT_EQ(ai::operant_energy_term({1.0f, 1.0f}, {3.0f, 1.0f}, {8.0f, 4.0f}), 0.0f);
    // An empty target counts as absent: the midpoint itself.
    EXPECT_EQ(ai::operant_energy_term({-1.0f, 1.0f}, {-3.0f, 1.0f}, cell_value()), 2.0f);
    EXPECT_EQ(ai::input_energy_term(1.0f, -3.0f), -1.0f);
}

// The three forms on the worked net: each returns the list's sum; only the form with a target
// appends, the operant energies first.
TEST(SumEnergyLevels, TheThreeFormsOverTheWorkedNet) {
    const int64_t before = live_block_count();
    {
        worked_net net;
        entry values;
        values.set_value_count(4);  // what a values entry holds is not read
        entry target;
        EXPECT_EQ(ai::sum_energy_levels(net.operants, values, target, 1, nullptr), operant_energy);
        EXPECT_EQ(ai::sum_energy_levels(net.inputs, values, target, 1, nullptr), input_sum);
        EXPECT_EQ(values_of(target), (std::vector<float>{operant_energy, input_energies[0],
                                                         input_energies[1], input_energies[2]}));

        EXPECT_EQ(ai::sum_energy_levels(net.operants, values, 0, nullptr), operant_energy);
        EXPECT_EQ(ai::sum_energy_levels(net.inputs, values, 0, nullptr), input_sum);
        EXPECT_EQ(ai::sum_energy_levels(net.operants, 0, nullptr), operant_energy);
        EXPECT_EQ(ai::sum_energy_levels(net.inputs, 0, nullptr), input_sum);
        EXPECT_EQ(target.values.size(), 4);
        EXPECT_EQ(values.values.size(), 4);
        values.free_values();
        target.free_values();
    }
    EXPECT_EQ(live_block_count(), before);
}

TEST(SumEnergyLevels, AListWithoutCellsGivesZeroAndAppendsNothing) {
    small_net net(0, 0);
    entry values, target;
    energy_trace_table trace;
    EXPECT_EQ(ai::sum_energy_levels(net.operants, values, target, 0, &trace), 0.0f);
    EXPECT_EQ(ai::sum_energy_levels(net.inputs, values, target, 0, &trace), 0.0f);
    // A list whose only item was emptied without being freed holds no cell either.
    net.inputs.grow_to(1);
    net.inputs.pop_back(true, false);
    ASSERT_TRUE(net.inputs.tail_is_empty());
    EXPECT_EQ(ai::sum_energy_levels(net.inputs, 0, &trace), 0.0f);
    EXPECT_EQ(target.values.head, nullptr);
    EXPECT_EQ(trace.row_count, 0);
    EXPECT_TRUE(trace.rows.empty());
    net.inputs.pop_back(false, true);
}

TEST(SumEnergyLevels, AppendsPastTheFirstSegmentOfTheTarget) {
    small_net net(0, 1);
    entry target;
    target.set_value_count(1021);  // a full segment
    EXPECT_EQ(ai::sum_energy_levels(net.inputs, target, target, 0, nullptr), 0.0f);
    EXPECT_EQ(target.values.size(), 1022);
    EXPECT_EQ(target.values.count, 2);
    target.free_values();
}

// A traced sum over the worked net: rows 0 (the operant) and 1 to 3 (the inputs), each with the
// column's records.
TEST(EnergyTrace, RowsHoldEachCellsRecordsInTheTablesColumn) {
    worked_net net;
    energy_trace_table trace;
    trace.column = 1;
    trace.row_count = 0;
    EXPECT_EQ(ai::sum_energy_levels(net.operants, 0, &trace), operant_energy);
    EXPECT_EQ(trace.row_count, 1);
    EXPECT_EQ(ai::sum_energy_levels(net.inputs, 0, &trace), input_sum);
    EXPECT_EQ(trace.row_count, 4);
    ASSERT_EQ(trace.rows.size(), 4u);
    for (const ai::energy_trace_row& row : trace.rows) {
        EXPECT_EQ(row.column, 1);
        ASSERT_EQ(row.columns.size(), 2u);
        EXPECT_TRUE(row.columns[0].empty());
        ASSERT_EQ(row.columns[1].size(), 5u);
        EXPECT_EQ(row.value.weight, FLT_MIN);  // the operant record is not written here
    }

    // The operant's column: record 0 {reference, reference, untouched, energy}; record k + 1
    // {cumulative value, third cell's prediction, {its value - 0.25, 1}, unweighted term}.
    const ai::energy_trace_column& o = trace.rows[0].columns[1];
    EXPECT_EQ(o[0].first.sum, 0.5f);
    EXPECT_EQ(o[0].second.sum, 0.5f);
    EXPECT_EQ(o[0].difference.weight, FLT_MIN);
    EXPECT_EQ(o[0].term, operant_energy);
    const float cumulative_values[] = {0.75f, 0.25f, 0.25f, 1.25f};
    const float third_values[] = {0.25f, -0.5f, 0.0f, 1.0f};
    const float terms[] = {0.375f, 0.25f, 0.0f, 0.5f};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(ai::cell_value_ratio(o[k + 1].first), cumulative_values[k]) << k;
        EXPECT_EQ(ai::cell_value_ratio(o[k + 1].second), third_values[k]) << k;
        EXPECT_EQ(o[k + 1].difference.sum, third_values[k] - 0.25f) << k;
        EXPECT_EQ(o[k + 1].difference.weight, 1.0f) << k;
        EXPECT_EQ(o[k + 1].term, terms[k]) << k;
    }

    // Input 2: record 0 holds its input (not its trial value) and its energy; the terms are the
    // midpoints of the estimates.
    const ai::energy_trace_column& i2 = trace.rows[3].columns[1];
    EXPECT_EQ(i2[0].first.sum, 100.0f);
    EXPECT_EQ(i2[0].second.sum, 100.0f);
    EXPECT_EQ(i2[0].term, input_energies[2]);
    const float input_terms[] = {0.5f, 0.0f, -0.5f, 0.0f};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(i2[k + 1].term, input_terms[k]) << k;
    }
    EXPECT_EQ(trace.rows[2].columns[1][0].term, input_energies[1]);
}

TEST(EnergyTrace, RowsAndColumnsGrowAndNeverShrink) {
    worked_net net;
    energy_trace_table trace;
    trace.rows.resize(6);
    trace.rows[5].value = cell_value(9.0f, 1.0f);
    trace.rows[0].columns.resize(4);
    trace.rows[0].columns[3].resize(7);
    trace.rows[0].columns[3][6].term = 9.0f;
    trace.rows[0].columns[0].resize(1);
    trace.rows[0].columns[0][0].difference = cell_value(3.0f, 1.0f);

    // Column 0, twice: the second run overwrites the same records.
    trace.column = 0;
    for (int run = 0; run < 2; ++run) {
        trace.row_count = 0;
        ai::sum_energy_levels(net.operants, 0, &trace);
        ai::sum_energy_levels(net.inputs, 0, &trace);
        EXPECT_EQ(trace.row_count, 4);
        ASSERT_EQ(trace.rows.size(), 6u);
        ASSERT_EQ(trace.rows[0].columns[0].size(), 5u);
        EXPECT_EQ(trace.rows[0].columns[0][0].term, operant_energy);
        EXPECT_EQ(trace.rows[0].columns[0][0].difference.sum, 3.0f);  // record 0 keeps it
        EXPECT_EQ(trace.rows[1].columns.size(), 1u);
    }
    // Rows beyond the row count and longer columns keep what they held.
    EXPECT_EQ(trace.rows[4].columns.size(), 0u);
    EXPECT_EQ(trace.rows[5].value.sum, 9.0f);
    EXPECT_EQ(trace.rows[0].columns.size(), 4u);
    EXPECT_EQ(trace.rows[0].columns[3][6].term, 9.0f);

    // A higher column grows every traced row's columns and leaves the lower ones as they were.
    trace.column = 2;
    trace.row_count = 0;
    ai::sum_energy_levels(net.operants, 0, &trace);
    ai::sum_energy_levels(net.inputs, 0, &trace);
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(trace.rows[r].column, 2) << r;
        ASSERT_GE(trace.rows[r].columns.size(), 3u) << r;
        EXPECT_EQ(trace.rows[r].columns[2].size(), 5u) << r;
        EXPECT_EQ(trace.rows[r].columns[0].size(), 5u) << r;
        EXPECT_EQ(trace.rows[r].columns[0][0].term, r == 0 ? operant_energy : input_energies[r - 1])
            << r;
    }
    EXPECT_TRUE(trace.rows[1].columns[1].empty());
    EXPECT_EQ(trace.rows[0].columns.size(), 4u);
}

}  // namespace
