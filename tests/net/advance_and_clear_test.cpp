// The net-wide walks over every input, output and operant cell: the end-of-step advance, which
// moves every current value into its previous field and leaves the current fields empty, and
// the clearing of the cell states after a load, which empties rings, lines and the predicted
// cells' values and keeps every current and previous value and every energy-level table.
#include <gtest/gtest.h>

#include <cstdint>

#include "net_fixture.h"

namespace {

using ai::cell_value;
using net_test::empty;
using net_test::expect_same;
using net_test::NetFixture;

using NetAdvanceAndClear = NetFixture;

// A value with 1 in both fields, used to mark futureline cells so that their moves show.
const cell_value one{1.0f, 1.0f};

TEST_F(NetAdvanceAndClear, AdvanceMovesCurrentValuesAndASecondAdvanceEmptiesThePreviousOnes) {
    // Builds a net whose cells the test reads as input(0) to input(2), output(0) and operant(0).
    build(3, 1);
    const float row[8] = {0.5f, 1.5f, 2.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    // Only the first three of the eight floats reach input cells here. After the advance, each
    // input cell k must show row[k] as its previous input.
    net->set_pipeline_inputs<8>(row);
    for (int32_t k = 0; k < 3; ++k) {
        // The trial input and input difference are set so the advance can be seen to empty the
        // first and move the second. The trial value is set to show that it survives.
        input(k).trial_input() = {0.25f, 1.0f};
        input(k).input_difference() = {0.5f, 1.0f};
        input(k).trial_value() = {0.75f, 1.0f};
    }
    // A futureline element's cell without a value takes its prediction.
    input(2).echoline_container.futurelines.at(3)->first_predicted.prediction_state.state = one;
    // The operant's futureline element 1 gets a prediction in its third predicted cell, and only
    // that cell's value is checked afterwards.
    operant(0).echoline_container.futurelines.at(1)->third_predicted.prediction_state.state = one;

    pipelines::output_cell& out = output(0);
    out.pending_value() = {2.0f, 1.0f};  // the value is empty: it falls back to this
    out.pending_prediction() = {3.0f, 1.0f};
    // Both flags are raised so the advance can be seen to reset them to 0.
    out.value_cell.flag = 1;
    out.prediction_cell.flag = 1;

    pipelines::operant_cell& op = operant(0);
    net->set_operant_value({0.5f, 1.0f});
    // The previous difference expected below, 1.5, is this reference of 2.0 less the operant value
    // of 0.5.
    net->set_operant_reference({2.0f, 1.0f}, {0.0f, 0.0f});

    net->advance_step();

    for (int32_t k = 0; k < 3; ++k) {
        // The previous input is row[k], not the trial input of 0.25, which the advance empties
        // instead of moving.
        expect_same(input(k).previous_input(), {row[k], 1.0f}, "previous input");
        expect_same(input(k).input(), empty, "input");
        expect_same(input(k).trial_input(), empty, "trial input");
        expect_same(input(k).previous_input_difference(), {0.5f, 1.0f}, "previous difference");
        expect_same(input(k).input_difference(), empty, "input difference");
        expect_same(input(k).trial_value(), {0.75f, 1.0f}, "trial value stays");
    }
    const auto& input_line = input(2).echoline_container.futurelines.at(3)->first_predicted;
    expect_same(input_line.value, one, "input futureline value");
    expect_same(input_line.prediction_state.state, empty, "input futureline prediction");
    const auto& operant_line = operant(0).echoline_container.futurelines.at(1)->third_predicted;
    expect_same(operant_line.value, one, "operant futureline value");

    // With the output value empty, the pending value 2.0 and the pending prediction 3.0 become the
    // previous ones, and every current and pending field ends empty.
    expect_same(out.previous_value(), {2.0f, 1.0f}, "previous value");
    expect_same(out.value(), empty, "value");
    expect_same(out.pending_value(), empty, "pending value");
    expect_same(out.previous_prediction(), {3.0f, 1.0f}, "previous prediction");
    expect_same(out.prediction(), empty, "prediction");
    expect_same(out.pending_prediction(), empty, "pending prediction");
    EXPECT_EQ(out.value_cell.flag, 0);
    EXPECT_EQ(out.prediction_cell.flag, 0);

    expect_same(op.value(), empty, "operant value");
    expect_same(op.previous_reference(), {2.0f, 1.0f}, "previous reference");
    expect_same(op.reference(), empty, "reference");
    expect_same(op.previous_difference(), {1.5f, 1.0f}, "previous difference");
    expect_same(op.difference(), empty, "operant difference");

    // Nothing is set between the two advances, so every previous field now takes an empty current
    // value. An advance that kept the old previous values would fail here.
    net->advance_step();

    for (int32_t k = 0; k < 3; ++k) {
        expect_same(input(k).previous_input(), empty, "previous input, second advance");
        expect_same(input(k).previous_input_difference(), empty, "previous difference, second");
    }
    expect_same(out.previous_value(), empty, "previous value, second advance");
    expect_same(out.previous_prediction(), empty, "previous prediction, second advance");
    expect_same(op.previous_reference(), empty, "previous reference, second advance");
    expect_same(op.previous_difference(), empty, "previous operant difference, second");
}

TEST_F(NetAdvanceAndClear, ClearingEmptiesRingsLinesAndFuturelineValuesAndKeepsValuesAndTables) {
    build(3, 1);
    // Each input cell gets values in its value ring, in a futureline element, in every kind of
    // classifier echoline and in its energy-level table, so the clear is checked on each of them.
    for (int32_t k = 0; k < 3; ++k) {
        pipelines::input_cell& cell = input(k);
        cell.input() = {0.25f, 1.0f};
        cell.previous_input() = {0.5f, 1.0f};
        // The clear must reset the write position to -1, whatever it held before.
        cell.echoline_container.ring.write_position = 5;
        cell.echoline_container.ring.at(5)->value = one;
        auto* element = cell.echoline_container.futurelines.at(2);
        element->fourth_predicted.value = one;
        // The fourth predicted value and the first predicted prediction state sit on the same
        // element. That one element then shows the value emptied beside the prediction kept.
        element->first_predicted.prediction_state.state = one;
        auto& echolines = cell.input_classifier().echolines;
        echolines.ring.write_position = 3;
        // A single float is set in each echoline entry, and the checks expect each of them back at
        // 0.0f.
        echolines.ring.at(3)->value[7] = 1.0f;
        echolines.lines.output_lines[1].at(2)->value[0] = 1.0f;
        echolines.lines.operant_output_line.at(0)->value[4] = 1.0f;
        echolines.lines.operant_lines[3].at(3)->value[1] = 1.0f;
        // The two levels and the current level of 0.5 must come through the clear unchanged.
        cell.energy_levels().levels.grow_to(2);
        cell.energy_levels().current_level = 0.5f;
    }
    pipelines::output_cell& out = output(0);
    out.value() = {0.75f, 1.0f};
    out.previous_value() = {0.125f, 1.0f};
    auto& out_echolines = out.input_classifier.echolines;
    out_echolines.ring.write_position = 0;
    out_echolines.ring.at(0)->value[3] = 1.0f;
    out_echolines.lines.output_lines[0].at(0)->value[2] = 1.0f;
    out_echolines.lines.operant_lines[2].at(1)->value[0] = 1.0f;
    out.energy_levels.levels.grow_to(1);
    out.energy_levels.current_level = 0.25f;

    pipelines::operant_cell& op = operant(0);
    op.previous_reference() = {2.0f, 1.0f};
    // The operant ring is written at index 32, well past the input rings' index 5, so the clear
    // has to reach that far into it.
    op.echoline_container.ring.write_position = 32;
    op.echoline_container.ring.at(32)->value = one;
    op.echoline_container.futurelines.at(0)->second_predicted.value = one;

    // A single clear covers the input, output and operant cells together.
    net->clear_cell_states();

    for (int32_t k = 0; k < 3; ++k) {
        pipelines::input_cell& cell = input(k);
        expect_same(cell.input(), {0.25f, 1.0f}, "input kept");
        expect_same(cell.previous_input(), {0.5f, 1.0f}, "previous input kept");
        EXPECT_EQ(cell.echoline_container.ring.write_position, -1);
        expect_same(cell.echoline_container.ring.at(5)->value, empty, "value ring entry");
        auto* element = cell.echoline_container.futurelines.at(2);
        expect_same(element->fourth_predicted.value, empty, "futureline value");
        expect_same(element->first_predicted.prediction_state.state, one, "prediction kept");
        auto& echolines = cell.input_classifier().echolines;
        EXPECT_EQ(echolines.ring.write_position, -1);
        EXPECT_EQ(echolines.ring.at(3)->value[7], 0.0f);
        EXPECT_EQ(echolines.lines.output_lines[1].at(2)->value[0], 0.0f);
        EXPECT_EQ(echolines.lines.operant_output_line.at(0)->value[4], 0.0f);
        EXPECT_EQ(echolines.lines.operant_lines[3].at(3)->value[1], 0.0f);
        EXPECT_EQ(cell.energy_levels().levels.size(), 2);
        EXPECT_EQ(cell.energy_levels().current_level, 0.5f);
    }
    expect_same(out.value(), {0.75f, 1.0f}, "output value kept");
    expect_same(out.previous_value(), {0.125f, 1.0f}, "previous output value kept");
    EXPECT_EQ(out_echolines.ring.write_position, -1);
    EXPECT_EQ(out_echolines.ring.at(0)->value[3], 0.0f);
    EXPECT_EQ(out_echolines.lines.output_lines[0].at(0)->value[2], 0.0f);
    EXPECT_EQ(out_echolines.lines.operant_lines[2].at(1)->value[0], 0.0f);
    EXPECT_EQ(out.energy_levels.levels.size(), 1);
    EXPECT_EQ(out.energy_levels.current_level, 0.25f);

    // The operant's previous reference survives, as the current and previous values do on the
    // other cells.
    expect_same(op.previous_reference(), {2.0f, 1.0f}, "previous reference kept");
    EXPECT_EQ(op.echoline_container.ring.write_position, -1);
    expect_same(op.echoline_container.ring.at(32)->value, empty, "operant ring entry");
    expect_same(op.echoline_container.futurelines.at(0)->second_predicted.value, empty,
                "operant futureline value");
}

}  // namespace
