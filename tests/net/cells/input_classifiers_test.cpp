// The input classifiers: classifying an input cell's value into its class history, and the two
// updates of an output cell's output lines (the pass form that predicts from the operant line's
// windows, the step form that learns from the class-vector lines').
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "cell_populations.h"
#include "net/cells/input_classifiers.h"
#include "net/records/element_records.h"
#include "tests/math/float_bits.h"

namespace {

using ai::cell_value;
using ai::outputcells_state_t;
using cells_test::add_classifier;
using cells_test::empty;
using cells_test::populations;
using cells_test::same_lanes;
using cells_test::same_value;
using cells_test::set_lanes;
using cells_test::targets_of;

using math_test::nan;

TEST(ClassifyInput, MarksOnlyTheNearestOfTheEightSpreadPrototypes) {
    // Prototype i is i / 7. With the band of the output classifiers (0.25) 0.9 would also mark
    // classes 2 to 5; the input classifiers mark the nearest alone.
    struct row {
        cell_value value;
        std::vector<float> lanes;
    };
    const std::vector<row> rows = {
        {{0.3f, 1.0f}, {0, 0, 1}},              // 2/7 = 0.286
        {{1.8f, 2.0f}, {0, 0, 0, 0, 0, 0, 1}},  // 0.9: 6/7 = 0.857
        {{-5.0f, 1.0f}, {1}},                   // below every prototype
        {{0.0f, FLT_MIN}, {1}},                 // the empty value reads as 0
        {{nan, 1.0f}, {}},                      // no nearest class: no class at all
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.value.sum);
        populations p(0, 1, 0);
        auto& classifier = p.input(0).input_classifier();
        set_lanes(classifier.class_mask, {7, 7, 7, 7, 7, 7, 7, 7});
        ai::classify_input(classifier, r.value);
        EXPECT_TRUE(same_lanes(classifier.class_mask, r.lanes));
    }
}

TEST(ClassifyInput, OfTwoEqualDistancesTheLowerPrototypeWins) {
    populations p(0, 1, 0);
    auto& classifier = p.input(0).input_classifier();
    for (int i = 0; i < 8; ++i) {
        classifier.prototypes[i] = {static_cast<float>(i) * 0.25f, 1.0f};
    }
    ai::classify_input(classifier, {0.375f, 1.0f});  // half-way between 0.25 and 0.5
    EXPECT_TRUE(same_lanes(classifier.class_mask, {0, 1}));
}

TEST(ClassifyInput, OverwritesTheCurrentRingEntryAndTheFirstCellsWithoutAdvancing) {
    populations p(0, 1, 0);
    auto& classifier = p.input(0).input_classifier();
    auto& s = classifier.echolines;
    s.ring.write_position = 4;
    set_lanes(s.lines.output_lines[1].at(0)->value, {0, 0, 0, 0, 0, 1});

    ai::classify_input(classifier, {0.3f, 1.0f});
    ai::classify_input(classifier, {0.9f, 1.0f});

    // Only the second vector (class 6) is left, in entry 4 and in the first cells.
    EXPECT_EQ(s.ring.write_position, 4);
    const std::vector<float> six = {0, 0, 0, 0, 0, 0, 1};
    for (int i = 0; i < s.ring.size(); ++i) {
        EXPECT_TRUE(same_lanes(s.ring.at(i)->value, i == 4 ? six : std::vector<float>{}))
            << "entry " << i;
    }
    EXPECT_TRUE(same_lanes(s.lines.operant_output_line.at(0)->value, six));
    EXPECT_TRUE(same_lanes(s.lines.operant_output_line.at(1)->value, {}));
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(same_lanes(s.lines.operant_lines[k].at(0)->value, six)) << k;
        EXPECT_TRUE(same_lanes(s.lines.operant_lines[k].at(1)->value, {})) << k;
    }
    // The class-vector lines are windows over older entries: untouched.
    EXPECT_TRUE(same_lanes(s.lines.output_lines[1].at(0)->value, {0, 0, 0, 0, 0, 1}));
    EXPECT_TRUE(same_lanes(s.lines.output_lines[0].at(0)->value, {}));
}

// Element j of output line k of output cell 0, and the source lines of its output lines.
struct output_cell_lines {
    ai::operant_echoline_outputcells<pipelines::echoline_lines_cs<3>>& lines;

    explicit output_cell_lines(populations& p)
        : lines(p.output(0).input_classifier.echolines.lines) {}

    pipelines::operant_line_cell<3>& element(int k, int j) { return *lines.operant_lines[k].at(j); }
    auto& class_vector(int k, int j) { return lines.output_lines[k].at(j)->value; }
    auto& operant_line(int j) { return lines.operant_output_line.at(j)->value; }
};

TEST(UpdateOutputLines, ThePassFormPredictsFromTheOperantLineWithEveryElementButTheFirst) {
    // Operant line element j: one-hot at lane j. Element j of output line k carries one operants
    // classifier for element k of operant cell j (add_classifier).
    // The class-vector lines hold all 1.0, which the pass form must not use.
    populations p(4, 0, 1);
    output_cell_lines o(p);
    for (int j = 0; j < 4; ++j) {
        o.operant_line(j)[j] = 1.0f;
        for (int k = 0; k < 4; ++k) {
            set_lanes(o.class_vector(k, j), {1, 1, 1, 1});
            add_classifier(o.element(k, j).splitter.operants_side.classifiers, &p.op(j, k));
        }
    }

    ai::update_output_lines(ai::output_lines_pass_form, p.output(0).input_classifier);

    EXPECT_EQ(o.lines.outputcells_state, outputcells_state_t::from_operant_output_line);
    for (int k = 0; k < 4; ++k) {
        for (int j = 0; j < 4; ++j) {
            SCOPED_TRACE("output line " + std::to_string(k) + ", element " + std::to_string(j));
            EXPECT_TRUE(
                same_lanes(o.element(k, j).value, {j == 0 ? 1.0f : 0.0f, j == 1 ? 1.0f : 0.0f,
                                                   j == 2 ? 1.0f : 0.0f, j == 3 ? 1.0f : 0.0f}));
            // Element j >= 1 predicts prototype j with a = 1 into the second cell: {j + 1, 1}.
            const auto& target = p.op(j, k);
            EXPECT_TRUE(same_value(target.second_predicted.prediction_state.state,
                                   j == 0 ? empty : cell_value{static_cast<float>(j + 1), 1.0f}));
            EXPECT_TRUE(same_value(target.first_predicted.prediction_state.state, empty));
            EXPECT_TRUE(same_value(target.third_predicted.prediction_state.state, empty));
            EXPECT_EQ(target.first_predicted.first_l_prediction.contribution_count, 0.0f);
        }
    }
}

TEST(UpdateOutputLines, TheStepFormLearnsFromTheClassVectorLinesWithTheLinesOwnNumber) {
    // Active in the class-vector lines: element 1 of line 0 {1, 0, 0, 0} and element 0 of line 3
    // {0, 0, 1, 0}; the operant line is all 1.0, which the step form must not use. Values:
    // elements 0 and 3 of operant cell 0, element 3 of operant cell 1 and of input cell 0.
    populations p(2, 1, 1);
    output_cell_lines o(p);
    set_lanes(o.class_vector(0, 1), {1, 0, 0, 0});
    set_lanes(o.class_vector(3, 0), {0, 0, 1, 0});
    for (int j = 0; j < 4; ++j) {
        set_lanes(o.operant_line(j), {1, 1, 1, 1});
    }
    p.op(0, 0).first_predicted.value = {1.0f, 1.0f};
    p.op(0, 3).first_predicted.value = {2.0f, 1.0f};
    p.op(1, 3).first_predicted.value = {1.0f, 1.0f};
    p.in(0, 3).first_predicted.value = {1.0f, 1.0f};

    ai::update_output_lines(ai::output_lines_step_form, p.output(0).input_classifier, p.operants,
                            p.inputs);

    EXPECT_EQ(o.lines.outputcells_state, outputcells_state_t::from_output_lines);
    for (int k = 0; k < 4; ++k) {
        for (int j = 0; j < 4; ++j) {
            SCOPED_TRACE("output line " + std::to_string(k) + ", element " + std::to_string(j));
            const auto& e = o.element(k, j);
            EXPECT_EQ(std::memcmp(e.value.data, o.class_vector(k, j).data, sizeof(e.value.data)),
                      0);
            std::vector<const void*> operant_targets;
            std::vector<const void*> input_targets;
            if (k == 0 && j == 1) {
                operant_targets = {&p.op(0, 0)};
            } else if (k == 3 && j == 0) {
                operant_targets = {&p.op(0, 3), &p.op(1, 3)};
                input_targets = {&p.in(0, 3)};
            }
            EXPECT_EQ(targets_of(e.splitter.operants_side.classifiers), operant_targets);
            EXPECT_EQ(targets_of(e.splitter.inputs_side.classifiers), input_targets);
        }
    }
    // A new classifier has learned once: w = 0.5·a.
    auto& inputs_list = o.element(3, 0).splitter.inputs_side.classifiers;
    ASSERT_EQ(inputs_list.size(), 1);
    const auto& learned = *inputs_list.at(0);
    EXPECT_TRUE(same_lanes(learned.activation_weights, {0, 0, 0.5f, 0}));
}

}  // namespace
