// The net's value access: the single-cell getters and setters of the inputs, outputs and the
// operant, the collectors that fill the controller's containers (growing them, never shrinking
// them) and the class histories of the cells, the row of input values of a step, and indices
// outside the lists. Every expected value is worked out by hand in the comment beside it.
#include "net/net_value_access.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "net_fixture.h"
#include "runtime/my_flexi_semaphore.h"

namespace {

using ai::cell_value;
using net_test::bits;
using net_test::empty;
using net_test::expect_same;
using net_test::NetFixture;

using NetValueAccess = NetFixture;

// A positive quiet NaN: sign clear, exponent all ones, the quiet bit set, nothing else.
constexpr uint32_t positive_quiet_nan = 0x7FC00000u;

TEST_F(NetValueAccess, InputGettersReadTheCurrentAndPreviousInput) {
    build(3, 1);
    input(1).input() = {1.5f, 2.0f};
    input(1).previous_input() = {-1.0f, 4.0f};
    EXPECT_EQ(net->input_value(1), 0.75f);
    EXPECT_EQ(net->previous_input_value(1), -0.25f);
    EXPECT_EQ(net->input_record(2), &input(2).energy_levels());
}

TEST_F(NetValueAccess, TrialValuesGoToTheTrialValueAndNeverToTheTrialInputInMode2) {
    ASSERT_EQ(input_energy_mode, 2);
    build(3, 1);
    pipelines::input_cell& cell = input(2);
    cell.input() = {0.5f, 1.0f};

    net->set_input_trial_value(2, 0.25f, false);
    expect_same(cell.trial_value(), {0.25f, 1.0f}, "trial value");
    net->set_input_trial_value_weighted(2, 0.75f, false, 3.0f);  // w not used
    expect_same(cell.trial_value(), {0.75f, 1.0f}, "weighted trial value");

    // With the flag set the trial-input step changes nothing in mode 2.
    net->set_input_trial_value(2, 0.125f, true);
    net->set_input_trial_value_weighted(2, 0.125f, true, 2.0f);
    expect_same(cell.trial_input(), empty, "trial input");
    expect_same(cell.input_difference(), empty, "input difference");
    expect_same(cell.trial_value(), {0.75f, 1.0f}, "trial value kept");
    expect_same(input(1).trial_value(), empty, "other input");
}

TEST_F(NetValueAccess, OutputPredictionFallsBackToThePendingPrediction) {
    build(3, 2);
    // An empty prediction: set_output_value's {1, 1} in the fallback is read.
    net->set_output_value(0, 1.0f);
    expect_same(net->output_prediction(0), {1.0f, 1.0f}, "fallback");
    EXPECT_EQ(net->output_prediction_value(0), 1.0f);
    // A prediction with weight is read as it is: {3, 4} → 0.75.
    output(1).prediction() = {3.0f, 4.0f};
    output(1).pending_prediction() = {9.0f, 1.0f};
    expect_same(net->output_prediction(1), {3.0f, 4.0f}, "prediction");
    EXPECT_EQ(net->output_prediction_value(1), 0.75f);
    output(1).previous_prediction() = {1.0f, 8.0f};
    EXPECT_EQ(net->previous_output_prediction(1), 0.125f);
    EXPECT_EQ(net->output_record(1), &output(1).energy_levels);
}

TEST_F(NetValueAccess, OutputSettersWriteTheirPairs) {
    build(3, 1);
    pipelines::output_cell& cell = output(0);
    net->set_output_value(0, 0.5f);
    expect_same(cell.value(), {0.5f, 1.0f}, "value");
    expect_same(cell.pending_prediction(), {0.5f, 1.0f}, "pending prediction");
    expect_same(cell.alternative_value, {0.5f, 1.0f}, "alternative value");

    net->set_output_trial_value(0, -2.0f);
    expect_same(cell.value(), {0.5f, 1.0f}, "value kept");
    expect_same(cell.pending_prediction(), {-2.0f, 1.0f}, "trial pending prediction");
    expect_same(cell.alternative_value, {-2.0f, 1.0f}, "trial alternative value");
    expect_same(cell.prediction(), empty, "prediction untouched");
}

// (pending value + pending prediction, component by component) − previous value.
TEST_F(NetValueAccess, OutputDiscrepancyTable) {
    build(3, 1);
    struct {
        const char* name;
        cell_value pending_value, pending_prediction, previous_value, expected;
    } const cases[] = {
        // {0, 2 FLT_MIN} has weight: w = min(2 FLT_MIN, 1), sum = (0 − 1) × 2 FLT_MIN.
        {"both pending empty", empty, empty, {1.0f, 1.0f}, {-2 * FLT_MIN, 2 * FLT_MIN}},
        // Nothing to subtract: the pending sum {0, 2 FLT_MIN} itself.
        {"all empty", empty, empty, empty, {0.0f, 2 * FLT_MIN}},
        // {1, 2} + {2, 2} = {3, 4} (0.75); previous {1, 4} (0.25): w = 4, sum = 0.5 × 4.
        {"both pending", {1.0f, 2.0f}, {2.0f, 2.0f}, {1.0f, 4.0f}, {2.0f, 4.0f}},
    };
    for (const auto& c : cases) {
        output(0).pending_value() = c.pending_value;
        output(0).pending_prediction() = c.pending_prediction;
        output(0).previous_value() = c.previous_value;
        expect_same(net->output_discrepancy(0), c.expected, c.name);
    }
}

TEST_F(NetValueAccess, OperantSettersKeepTheDifferenceAndAddOnlyAWeightedExtra) {
    build(3, 1);
    pipelines::operant_cell& op = operant(0);
    op.previous_reference() = {1.0f, 1.0f};

    net->set_operant_reference({2.0f, 1.0f}, {0.0f, 0.0f});  // extra of weight 0: not added
    expect_same(op.previous_reference(), {1.0f, 1.0f}, "previous reference kept");
    // Nor one of negative weight (added, it would give w = -1 and sum (1 + -1) × -1).
    net->set_operant_reference({2.0f, 1.0f}, {1.0f, -1.0f});
    expect_same(op.previous_reference(), {1.0f, 1.0f}, "negative weight not added");
    expect_same(op.reference(), {2.0f, 1.0f}, "reference");
    // 2 − empty value = the reference.
    expect_same(op.difference(), {2.0f, 1.0f}, "difference to an empty value");

    expect_same(net->operant_previous_reference(0), {1.0f, 1.0f}, "previous reference read");

    net->set_operant_value({0.5f, 1.0f});
    expect_same(op.value(), {0.5f, 1.0f}, "value");
    expect_same(op.difference(), {1.5f, 1.0f}, "2 - 0.5");

    // {1, 1} + {0.5, 0.5}: w = 0.5, sum = (1 + 1) × 0.5.
    net->set_operant_reference({3.0f, 2.0f}, {0.5f, 0.5f});
    expect_same(op.previous_reference(), {1.0f, 0.5f}, "extra added");
    // {3, 2} (1.5) − {0.5, 1}: w = 1, sum = 1.0.
    expect_same(op.difference(), {1.0f, 1.0f}, "1.5 - 0.5");
}

TEST_F(NetValueAccess, TotalOperantDifferenceAddsAbsoluteValuesInListOrder) {
    build(3, 1, false);
    EXPECT_EQ(bits(net->total_operant_difference()), bits(0.0f));
    {
        myFlexiSemaphoreLock net_lock;
        ai::resize_operant_cells(3);
    }
    operant(0).difference() = {-3.0f, 2.0f};  // 1.5
    operant(1).difference() = {1.0f, 4.0f};   // 0.25
    operant(2).difference() = {-4.0f, 2.0f};  // 2
    EXPECT_EQ(net->total_operant_difference(), 3.75f);
}

TEST_F(NetValueAccess, CollectStepValuesAppendsOperantDifferencesThenInputLevels) {
    build(3, 1);
    operant(0).difference() = {-3.0f, 2.0f};
    for (int32_t k = 0; k < 3; ++k) {
        input(k).energy_levels().current_level = 0.5f * static_cast<float>(k + 1);
    }
    ai::operant_input_energy_level_struct entry;
    entry.values.push_back({9.0f});  // values already there stay
    net->collect_step_values(entry);

    const float expected[] = {9.0f, 1.5f, 0.5f, 1.0f, 1.5f};
    ASSERT_EQ(entry.values.size(), 5);
    for (int32_t k = 0; k < 5; ++k) {
        EXPECT_EQ(entry.values.at(k)->value, expected[k]) << k;
    }
    entry.free_values();
}

// The operant record of row k: value, reference, difference, reference − previous reference,
// the first futureline element's first prediction, and that cell's value minus the prediction
// re-weighted to the cell's weight. Rows beyond the operants and the rows' columns stay.
TEST_F(NetValueAccess, CollectOperantRecordsTable) {
    build(3, 1, false);
    {
        myFlexiSemaphoreLock net_lock;
        ai::resize_operant_cells(3);
    }
    struct {
        const char* name;
        cell_value value, reference, previous_reference, difference, first_value, prediction;
        cell_value reference_change, unanticipated_change;
    } const cases[] = {
        // {3, 2} (1.5) − {1, 1}: w = 1, sum 0.5. {2, 4} (0.5) − {0.25, 1}: w = 1, sum 0.25;
        // re-weighted to 4: {1, 4}.
        {"all with weight",
         {1.0f, 2.0f},
         {3.0f, 2.0f},
         {1.0f, 1.0f},
         {2.0f, 2.0f},
         {2.0f, 4.0f},
         {0.25f, 1.0f},
         {0.5f, 1.0f},
         {1.0f, 4.0f}},
        // Minus an empty value: the value itself, re-weighted to its own weight.
        {"empty previous reference and prediction",
         empty,
         {-1.0f, 1.0f},
         empty,
         {-1.0f, 1.0f},
         {3.0f, 1.0f},
         empty,
         {-1.0f, 1.0f},
         {3.0f, 1.0f}},
        // Empty minus empty is {−0.0, FLT_MIN}. A value without weight minus {1, 0} is
        // {−1, 0}: no weight, so not re-weighted.
        {"difference without weight",
         empty,
         empty,
         empty,
         empty,
         {0.0f, 0.0f},
         {1.0f, 0.0f},
         {-0.0f, FLT_MIN},
         {-1.0f, 0.0f}},
    };
    for (int32_t k = 0; k < 3; ++k) {
        pipelines::operant_cell& op = operant(k);
        op.value() = cases[k].value;
        op.reference() = cases[k].reference;
        op.previous_reference() = cases[k].previous_reference;
        op.difference() = cases[k].difference;
        auto& first = op.echoline_container.futurelines.at(0)->first_predicted;
        first.value = cases[k].first_value;
        first.prediction_state.state = cases[k].prediction;
    }
    const cell_value marker{7.0f, 7.0f};
    std::vector<ai::energy_trace_row> rows(5);
    rows[0].column = 6;
    rows[0].columns.resize(2);
    rows[4].value = marker;
    ai::collect_operant_records(*operants_pipeline, rows);
    ASSERT_EQ(rows.size(), 5u);
    for (int32_t k = 0; k < 3; ++k) {
        const auto& c = cases[k];
        expect_same(rows[k].value, c.value, c.name);
        expect_same(rows[k].reference, c.reference, c.name);
        expect_same(rows[k].difference, c.difference, c.name);
        expect_same(rows[k].reference_change, c.reference_change, c.name);
        expect_same(rows[k].anticipated_change, c.prediction, c.name);
        expect_same(rows[k].unanticipated_change, c.unanticipated_change, c.name);
    }
    EXPECT_EQ(rows[0].column, 6);
    EXPECT_EQ(rows[0].columns.size(), 2u);
    expect_same(rows[4].value, marker, "row 4 kept");

    // An empty vector grows to the operant count.
    std::vector<ai::energy_trace_row> fresh;
    ai::collect_operant_records(*operants_pipeline, fresh);
    ASSERT_EQ(fresh.size(), 3u);
    expect_same(fresh[2].unanticipated_change, cases[2].unanticipated_change, "fresh row 2");
}

// Record k of output k: the current value, `value`, the pending sum and the re-weighted
// difference `value` − pending sum.
TEST_F(NetValueAccess, CollectOutputRecordsTable) {
    build(3, 3);
    struct {
        const char* name;
        cell_value value, pending_value, pending_prediction;
        ai::output_value_record expected;
    } const cases[] = {
        // Pending sum {0.75, 1.5} (0.5); value {1.5, 2} (0.75) minus it: w = 1.5, sum = 0.375
        // (0.25); re-weighted to 2: {0.5, 2}.
        {"value and pending",
         {1.5f, 2.0f},
         {0.5f, 1.0f},
         {0.25f, 0.5f},
         {{1.5f, 2.0f}, {1.5f, 2.0f}, {0.75f, 1.5f}, {0.5f, 2.0f}}},
        // Pending sum {4, 6}; empty value − {4, 6} = {−4, 6}; re-weighted to FLT_MIN:
        // −0.6666667 × FLT_MIN flushes to −0 (the net's mode flushes denormal results).
        {"empty value",
         empty,
         {1.0f, 2.0f},
         {3.0f, 4.0f},
         {{4.0f, 6.0f}, empty, {4.0f, 6.0f}, {-0.0f, FLT_MIN}}},
        // Pending sum {1, 0}: the difference {−1, 0} has no weight and stays as it is.
        {"difference without weight",
         empty,
         {1.0f, 0.0f},
         {0.0f, 0.0f},
         {{1.0f, 0.0f}, empty, {1.0f, 0.0f}, {-1.0f, 0.0f}}},
    };
    for (int32_t k = 0; k < 3; ++k) {
        output(k).value() = cases[k].value;
        output(k).pending_value() = cases[k].pending_value;
        output(k).pending_prediction() = cases[k].pending_prediction;
    }
    std::vector<ai::output_value_record> records;
    ai::collect_output_records(*outputs_pipeline, records);
    ASSERT_EQ(records.size(), 3u);
    for (int32_t k = 0; k < 3; ++k) {
        const auto& c = cases[k];
        expect_same(records[k].current_value, c.expected.current_value, c.name);
        expect_same(records[k].value, c.expected.value, c.name);
        expect_same(records[k].pending_sum, c.expected.pending_sum, c.name);
        expect_same(records[k].value_minus_pending, c.expected.value_minus_pending, c.name);
    }
}

// The vector collectors grow their containers to what they write and never shrink them.
TEST_F(NetValueAccess, CollectorsGrowButNeverShrinkTheirContainers) {
    build(3, 2);
    const cell_value marker{7.0f, 7.0f};
    for (int32_t k = 0; k < 3; ++k) {
        input(k).input() = {static_cast<float>(k), 1.0f};
        input(k).previous_input() = {0.5f, 1.0f};
    }

    std::vector<ai::output_value_record> outputs(5, {marker, marker, marker, marker});
    ai::collect_output_records(*outputs_pipeline, outputs);
    ASSERT_EQ(outputs.size(), 5u);
    expect_same(outputs[1].value, empty, "output 1 written");
    expect_same(outputs[2].value, marker, "entry 2 kept");

    struct {
        const char* name;
        size_t size_before;
        int32_t n;
        size_t size_after;
        int32_t written;
    } const cases[] = {
        {"empty vector, n = 3 on 3 inputs", 0, 3, 3, 3},
        {"empty vector, n = 5: the input count", 0, 5, 3, 3},
        {"empty vector, n = 1", 0, 1, 1, 1},
        {"longer vector, n = 2", 6, 2, 6, 2},
    };
    for (const auto& c : cases) {
        std::vector<ai::input_value_record> records(c.size_before, {marker, marker});
        ai::collect_input_values(*inputs_pipeline, records, c.n);
        ASSERT_EQ(records.size(), c.size_after) << c.name;
        for (int32_t k = 0; k < static_cast<int32_t>(records.size()); ++k) {
            if (k < c.written) {
                // {k, 1} − {0.5, 1}: w = 1, sum = k − 0.5.
                expect_same(records[k].input, {static_cast<float>(k), 1.0f}, c.name);
                expect_same(records[k].change, {static_cast<float>(k) - 0.5f, 1.0f}, c.name);
            } else {
                expect_same(records[k].input, marker, c.name);
            }
        }
    }

    std::vector<ai::input_value_record> untouched(2, {marker, marker});
    EXPECT_THROW(ai::collect_input_values(*inputs_pipeline, untouched, 0), std::out_of_range);
    ASSERT_EQ(untouched.size(), 2u);
    expect_same(untouched[0].input, marker, "n = 0 writes nothing");
}

TEST_F(NetValueAccess, CollectOutputPredictionsEmptiesTheListAndStopsAfterCount) {
    struct {
        int32_t outputs, count, appended;
    } const cases[] = {
        {1, 2, 1}, {1, -1, 1}, {2, -1, 2}, {2, 1, 1}, {2, 0, 0}, {0, -1, 0},
    };
    for (const auto& c : cases) {
        build(3, c.outputs);
        for (int32_t k = 0; k < c.outputs; ++k) {
            net->set_output_value(k, static_cast<float>(k + 1));
        }
        ai::cell_value_list predictions;
        for (int k = 0; k < 600; ++k) {  // more than one segment of stale values
            predictions.push_back({-1.0f, 1.0f});
        }
        ai::collect_output_predictions(*outputs_pipeline, predictions, c.count);
        ASSERT_EQ(predictions.size(), c.appended) << c.outputs << " outputs, count " << c.count;
        for (int32_t k = 0; k < c.appended; ++k) {
            expect_same(*predictions.at(k), {static_cast<float>(k + 1), 1.0f}, "prediction");
        }
        predictions.clear();
        predictions.pop_back(false, true);  // a kept empty tail, if any
        net.reset();
    }
}

// A class history of 33 ring entries whose newest entry shows the given lane.
std::vector<int32_t> history_with(int32_t newest) {
    std::vector<int32_t> history(33, -1);
    history[0] = newest;
    return history;
}

TEST_F(NetValueAccess, CollectInputEcholinesGivesEveryInputsClassHistoryInListOrder) {
    build(3, 1);
    // Input 1: write position 4, lane 6 set in its newest entry. Input 2: lane 0 in entry 32,
    // the newest while the position is still -1.
    auto& ring1 = input(1).input_classifier().echolines.ring;
    ring1.write_position = 4;
    ring1.at(4)->value[6] = 1.0f;
    input(2).input_classifier().echolines.ring.at(32)->value[0] = 0.5f;

    std::vector<std::vector<int32_t>> histories;
    ai::collect_input_echolines(*inputs_pipeline, histories);
    ASSERT_EQ(histories.size(), 3u);
    EXPECT_EQ(histories[0], std::vector<int32_t>(33, -1));
    EXPECT_EQ(histories[1], history_with(6));
    EXPECT_EQ(histories[2], history_with(0));
}

TEST_F(NetValueAccess, CollectOutputEcholinesGrowsButNeverShrinksTheHistories) {
    build(0, 2);
    output(0).input_classifier.echolines.ring.at(32)->value[3] = 1.0f;

    // A longer vector keeps its length and its entries beyond the cells; a longer history keeps
    // its values beyond the ring's 33.
    std::vector<std::vector<int32_t>> histories(4, std::vector<int32_t>(35, 9));
    ai::collect_output_echolines(*outputs_pipeline, histories);
    ASSERT_EQ(histories.size(), 4u);
    std::vector<int32_t> first = history_with(3);
    first.resize(35, 9);
    EXPECT_EQ(histories[0], first);
    std::vector<int32_t> second(33, -1);
    second.resize(35, 9);
    EXPECT_EQ(histories[1], second);
    EXPECT_EQ(histories[2], std::vector<int32_t>(35, 9));
    EXPECT_EQ(histories[3], std::vector<int32_t>(35, 9));

    // No input cells: the vector stays as it is.
    ai::collect_input_echolines(*inputs_pipeline, histories);
    EXPECT_EQ(histories.size(), 4u);
    EXPECT_EQ(histories[2], std::vector<int32_t>(35, 9));
}

TEST_F(NetValueAccess, SetPipelineInputsWritesAtMostTheInputsTheNetHas) {
    const float row[8] = {0.5f, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 7.5f};
    for (const int32_t count : {3, 10, 0}) {
        build(count, 1);
        if (count > 0) {
            input(count - 1).previous_input() = {-1.0f, 1.0f};
        }
        net->set_pipeline_inputs<8>(row);
        for (int32_t k = 0; k < count; ++k) {
            if (k < 8) {
                expect_same(input(k).input(), {row[k], 1.0f}, "written");
            } else {
                expect_same(input(k).input(), empty, "beyond the row");
            }
        }
        if (count > 0) {
            expect_same(input(count - 1).previous_input(), {-1.0f, 1.0f}, "previous kept");
        }
        EXPECT_EQ(net->input_count(), count);
        net.reset();
    }
}

// Indices outside the lists: getters answer without reading a list, setters do nothing.
TEST_F(NetValueAccess, IndicesOutOfRangeNeverReachTheLists) {
    build(3, 1);
    net->set_output_value(0, 0.5f);
    output(0).previous_prediction() = {1.0f, 1.0f};
    input(2).input() = {1.0f, 1.0f};
    input(2).previous_input() = {1.0f, 1.0f};

    for (const int32_t a : {-1, 3, 9, 100}) {
        EXPECT_EQ(bits(net->input_value(a)), positive_quiet_nan) << a;
        EXPECT_EQ(bits(net->previous_input_value(a)), positive_quiet_nan) << a;
        EXPECT_EQ(net->input_record(a), nullptr) << a;
        net->set_input_trial_value(a, 0.5f, false);
        net->set_input_trial_value_weighted(a, 0.5f, false, 1.0f);
    }
    for (const int32_t a : {-1, 1, 9, 100}) {
        EXPECT_EQ(bits(net->output_prediction_value(a)), positive_quiet_nan) << a;
        EXPECT_EQ(bits(net->previous_output_prediction(a)), positive_quiet_nan) << a;
        expect_same(net->output_prediction(a), empty, "prediction out of range");
        expect_same(net->output_discrepancy(a), empty, "discrepancy out of range");
        EXPECT_EQ(net->output_record(a), nullptr) << a;
        net->set_output_value(a, 9.0f);
        net->set_output_trial_value(a, 9.0f);
        expect_same(net->operant_previous_reference(a), empty, "operant out of range");
    }
    EXPECT_EQ(net->input_count(), 3);
    EXPECT_EQ(net->output_count(), 1);
    expect_same(output(0).value(), {0.5f, 1.0f}, "output 0 kept");
    expect_same(output(0).pending_prediction(), {0.5f, 1.0f}, "output 0 fallback kept");
    for (int32_t k = 0; k < 3; ++k) {
        expect_same(input(k).trial_value(), empty, "no trial value written");
    }

    // A net without outputs or operants.
    build(1, 0, false);
    EXPECT_EQ(bits(net->output_prediction_value(0)), positive_quiet_nan);
    net->set_output_value(0, 1.0f);
    net->set_operant_value({1.0f, 1.0f});
    net->set_operant_reference({1.0f, 1.0f}, {1.0f, 1.0f});
    EXPECT_EQ(net->output_count(), 0);
    EXPECT_EQ(net->operant_count(), 0);
}

}  // namespace
