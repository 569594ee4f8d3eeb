// The action table over a net built on the test's thread: registration, levels, the outputs it
// writes, and the targets of its evaluations, worked out by hand with r the reciprocal estimate
// of 300 (1/300 within a relative 1.5 × 2^-12).
#include "controller/action_table.h"

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cmath>
#include <memory>

#include "net/net_object.h"

namespace {

using quindel::action_table;

constexpr float r = 1.0f / 300.0f;
// What the reciprocal estimate may differ from 1/300 by, and a little for the float sums after.
constexpr float r_tolerance = r * 1.5f / 4096.0f + 1e-7f;

class ActionTable : public testing::Test {
  protected:
    void SetUp() override { saved_mode_ = _mm_getcsr(); }
    void TearDown() override {
        net.reset();
        _mm_setcsr(saved_mode_);
    }

    ai::operant_net& build(int32_t outputs) {
        net = std::make_unique<ai::operant_net>();
        net->set_input_count(3);
        net->set_output_count(outputs);
        net->set_operant_count();
        return *net;
    }

    pipelines::output_cell& output(int32_t k) { return *outputs_pipeline->at(k); }

    std::unique_ptr<ai::operant_net> net;
    action_table table;

  private:
    uint32_t saved_mode_ = 0;
};

void expect_pair(const ai::cell_value& actual, float sum, float weight, const char* what) {
    EXPECT_EQ(actual.sum, sum) << what;
    EXPECT_EQ(actual.weight, weight) << what;
}

TEST_F(ActionTable, SetUpRegistersTheThreeMovesOnTheirOutputsOnceAndForAll) {
    build(4);
    for (int32_t k = 0; k < 4; ++k) {
        net->set_output_value(k, 0.5f);
    }
    table.setup_action_table(net.get());
    EXPECT_EQ(table.net, net.get());
    EXPECT_EQ(table.count, 3);
    for (int32_t id = 0; id < 3; ++id) {
        EXPECT_EQ(table.entries.at(id).output_index, id);
        EXPECT_EQ(table.entries.at(id).level, 0.0f);
        expect_pair(output(id).value(), 0.0f, 1.0f, "a registered action's output");
        expect_pair(output(id).pending_prediction(), 0.0f, 1.0f, "its pending prediction");
        expect_pair(output(id).alternative_value, 0.0f, 1.0f, "its alternative value");
    }
    expect_pair(output(3).value(), 0.5f, 1.0f, "an output no action owns");
    EXPECT_EQ(table.entries.at(1).motor_values.at(0).sum, 100.0f);
    EXPECT_EQ(table.entries.at(1).motor_values.at(1).sum, -100.0f);
    EXPECT_EQ(table.entries.at(2).motor_values.at(1).sum, 75.0f);

    // A second set-up keeps the entries, their outputs and their levels.
    table.set_action_level(2, 0.5f);
    table.entries.at(0).motor_values.at(0) = {1.0f, 1.0f};
    net->set_output_value(1, 0.5f);
    table.setup_action_table(net.get());
    EXPECT_EQ(table.count, 3);
    EXPECT_EQ(table.entries.at(2).level, 0.5f);
    EXPECT_EQ(table.entries.at(0).motor_values.at(0).sum, -75.0f);
    expect_pair(output(1).value(), 0.5f, 1.0f, "kept by a second set-up");
}

TEST_F(ActionTable, UnregisteredActionsAndOutputsTheNetLacks) {
    // The net after a failed load: one output, while actions 1 and 2 own outputs 1 and 2.
    build(1);
    table.setup_action_table(net.get());
    EXPECT_EQ(table.count, 3);
    EXPECT_EQ(table.find_or_register_action(4, false), -1);
    EXPECT_EQ(table.count, 3);
    for (const int32_t id : {1, 2, 4}) {
        const float prediction = table.action_prediction(id);
        EXPECT_TRUE(std::isnan(prediction) && !std::signbit(prediction)) << id;
    }
    // Output 0's prediction falls back to the pending prediction that registration wrote.
    EXPECT_EQ(table.action_prediction(0), 0.0f);
    // A level asked of an unknown action makes its entry, without writing an output.
    EXPECT_EQ(table.action_level(7), 0.0f);
    EXPECT_EQ(table.entries.at(7).output_index, 3);
    EXPECT_EQ(table.count, 4);
    table.set_action_level(9, 0.5f);
    EXPECT_EQ(table.entries.count(9), 0u);
    table.zero_action_outputs();
    expect_pair(output(0).value(), 0.0f, 1.0f, "zeroed");
}

TEST_F(ActionTable, ALeftTurnFromLevelZeroTeachesAboutMinusPoint2533) {
    build(1);
    table.setup_action_table(net.get());
    const float target = table.evaluate_action(0);
    EXPECT_NEAR(target, -0.25f - r, r_tolerance);
    EXPECT_NEAR(table.entries.at(0).level, r, r_tolerance);
    expect_pair(output(0).value(), target, 1.0f, "output 0 taught the target");
    EXPECT_EQ(table.entries.at(1).level, 0.0f);

    // A right turn from level 0: B = r, so min(r + 0.25, 1); action 0 falls by B to 0.
    const float right = table.evaluate_action(2);
    EXPECT_NEAR(right, 0.25f + r, r_tolerance);
    EXPECT_EQ(table.entries.at(0).level, 0.0f);
}

TEST_F(ActionTable, LevelsClimbToTheirCeilingAndTheOthersFallByB) {
    build(3);
    table.setup_action_table(net.get());
    table.set_action_level(1, 0.5f);
    table.set_action_level(2, 0.005f);
    // Holding the left turn: its level climbs by r per evaluation, and the other two fall by
    // B = its level + r each time (0.5 − r, then 0.5 − r − 2r), but never below 0.
    table.evaluate_action(0);
    EXPECT_NEAR(table.entries.at(0).level, r, r_tolerance);
    EXPECT_NEAR(table.entries.at(1).level, 0.5f - r, r_tolerance);
    EXPECT_NEAR(table.entries.at(2).level, 0.005f - r, r_tolerance);
    table.evaluate_action(0);
    EXPECT_NEAR(table.entries.at(0).level, 2 * r, 2 * r_tolerance);
    EXPECT_NEAR(table.entries.at(1).level, 0.5f - 3 * r, 3 * r_tolerance);
    EXPECT_EQ(table.entries.at(2).level, 0.0f);

    // Near the ceiling the level stops at 0.75 and the target at -1.
    table.set_action_level(0, 0.749f);
    EXPECT_EQ(table.evaluate_action(0), -1.0f);
    EXPECT_EQ(table.entries.at(0).level, 0.75f);
    EXPECT_EQ(table.evaluate_action(0), -1.0f);
    EXPECT_EQ(table.entries.at(0).level, 0.75f);

    // Straight on moves the levels and teaches 0.
    table.set_action_level(2, 0.5f);
    EXPECT_EQ(table.evaluate_action(1), 0.0f);
    EXPECT_NEAR(table.entries.at(1).level, r, r_tolerance);
    EXPECT_NEAR(table.entries.at(2).level, 0.5f - r, r_tolerance);
    expect_pair(output(0).value(), 0.0f, 1.0f, "straight on teaches 0");

    table.clear_action_levels();
    for (int32_t id = 0; id < 3; ++id) {
        EXPECT_EQ(table.entries.at(id).level, 0.0f) << id;
    }
}

TEST_F(ActionTable, AnotherActionMakesItsEntryMovesNoLevelAndTeachesZero) {
    build(4);
    table.setup_action_table(net.get());
    table.set_action_level(0, 0.25f);
    net->set_output_value(0, 0.5f);
    // The recovery state's action.
    EXPECT_EQ(table.evaluate_action(5), 0.0f);
    EXPECT_EQ(table.entries.at(5).output_index, 3);
    EXPECT_EQ(table.count, 4);
    EXPECT_EQ(table.entries.at(0).level, 0.25f);
    EXPECT_EQ(table.entries.at(5).level, 0.0f);
    expect_pair(output(0).value(), 0.0f, 1.0f, "output 0 taught 0");
}

}  // namespace
