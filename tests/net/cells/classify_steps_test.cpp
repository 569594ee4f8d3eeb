// The classify steps: an output cell's classification of its trial value in the evaluation
// passes, which predicts into the third predicted cells; an input cell's classification of its
// input in the robot step, which moves its class history and its echolines on; the trial-input
// classification; and the walks without effect.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cell_populations.h"
#include "net/cells/classify_steps.h"
#include "net/cells/output_lines.h"
#include "net/records/element_records.h"

namespace {

using ai::cell_value;
using cells_test::add_classifier;
using cells_test::empty;
using cells_test::populations;
using cells_test::same_lanes;
using cells_test::same_value;
using cells_test::set_lanes;
using cells_test::vector_bits;

// Every prediction state and statistic of the futureline elements of both populations, as raw
// bits: what a prediction changes.
std::vector<uint32_t> prediction_bits(populations& p) {
    std::vector<uint32_t> all;
    const auto add = [&all](const auto& element) {
        for (const auto* cell : {&element.first_predicted.prediction_state.state,
                                 &element.second_predicted.prediction_state.state,
                                 &element.third_predicted.prediction_state.state,
                                 &element.first_predicted.first_l_prediction.prediction}) {
            uint32_t words[2];
            std::memcpy(words, cell, sizeof(words));
            all.insert(all.end(), words, words + 2);
        }
    };
    const auto walk = [&add](auto& cells) {
        linked_list::for_each_element(cells, [&add](auto& cell) {
            linked_list::for_each_element(cell.echoline_container.futurelines, add);
        });
    };
    walk(p.operants);
    walk(p.inputs);
    return all;
}

TEST(ClassifyStep, TheTrialValuesMaskGoesIntoTheFirstCellsAndOnlyTheFirstElementsPredict) {
    // Output prototypes {0, 1/3, 2/3, 1}, margin 0.25. Element 0 of output line k has (in the
    // rows that say so) an operants classifier for element k of operant cell 0 and an inputs
    // classifier for element k of input cell 0 (add_classifier: prototype i brings i + 1, w = 0).
    // Elements 1 to 3 are active and hold a classifier for operant cell 1, which must stay
    // silent. `value` (0.9) would give another mask.
    struct row {
        std::string name;
        float trial;
        bool classifiers;
        std::vector<float> mask;
        cell_value predicted;  // into each target's third cell
    };
    const std::vector<row> rows = {
        {"0.3: class 1 alone", 0.3f, true, {0, 1, 0, 0}, {2.0f, 1.0f}},
        // 0.7: nearest 2/3, and 1/3 lies in [0.25, 0.7]: prototypes 1 and 2 with a = 1 blend
        // to the value 2 + 3 and the weight 2.
        {"0.7: classes 1 and 2", 0.7f, true, {0, 1, 1, 0}, {10.0f, 2.0f}},
        {"no classifiers", 0.3f, false, {0, 1, 0, 0}, empty},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        populations p(2, 1, 1);
        auto& cell = p.output(0);
        auto& s = cell.input_classifier.echolines;
        cell.value() = {0.9f, 1.0f};
        cell.alternative_value = {r.trial, 1.0f};
        s.ring.write_position = 3;
        for (int k = 0; k < 4; ++k) {
            auto& line = s.lines.operant_lines[k];
            if (r.classifiers) {
                auto& first = line.at(0)->splitter;
                add_classifier(first.operants_side.classifiers, &p.op(0, k));
                add_classifier(first.inputs_side.classifiers, &p.in(0, k));
            }
            for (int j = 1; j < 4; ++j) {
                set_lanes(line.at(j)->value, {1, 1, 1, 1});
                line.at(j)->splitter.operants_side.classifiers.emplace_back_locked(&p.op(1, k));
            }
        }
        const std::vector<uint32_t> before = vector_bits(s);

        ai::classify_step(cell);

        EXPECT_TRUE(same_lanes(cell.input_classifier.class_mask, r.mask));
        // Only element 0 of the operant line and of each output line changed, to the mask.
        std::vector<uint32_t> expected = before;
        const size_t ring_words = 33 * 4;
        const size_t first_cells[] = {ring_words + 16 * 4,                       // operant line
                                      ring_words + 20 * 4, ring_words + 24 * 4,  // output lines
                                      ring_words + 28 * 4, ring_words + 32 * 4};
        for (size_t at : first_cells) {
            std::memcpy(&expected[at], cell.input_classifier.class_mask.data, 16);
        }
        EXPECT_EQ(vector_bits(s), expected);
        EXPECT_EQ(s.ring.write_position, 3);

        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            EXPECT_TRUE(same_value(p.op(0, k).third_predicted.prediction_state.state, r.predicted));
            EXPECT_TRUE(same_value(p.in(0, k).third_predicted.prediction_state.state, r.predicted));
            EXPECT_TRUE(same_value(p.op(1, k).third_predicted.prediction_state.state, empty));
            EXPECT_TRUE(same_value(p.op(0, k).first_predicted.prediction_state.state, empty));
            EXPECT_TRUE(same_value(p.op(0, k).second_predicted.prediction_state.state, empty));
            EXPECT_EQ(p.op(0, k).first_predicted.first_l_prediction.contribution_count, 0.0f);
        }
    }
}

TEST(ClassifyInputStep, ClassifiesTheInputAndPushesItsChangeIntoTheRingAndTheEcholines) {
    struct row {
        std::string name;
        cell_value input;
        cell_value previous;
        std::vector<float> class_vector;  // input prototypes i / 7
        cell_value change;
    };
    const std::vector<row> rows = {
        {"equal inputs", {0.75f, 1.0f}, {0.75f, 1.0f}, {0, 0, 0, 0, 0, 1}, {0.0f, 1.0f}},
        {"a rise", {0.75f, 1.0f}, {0.25f, 1.0f}, {0, 0, 0, 0, 0, 1}, {0.5f, 1.0f}},
        {"no previous input", {0.75f, 1.0f}, empty, {0, 0, 0, 0, 0, 1}, {0.75f, 1.0f}},
        {"no input", empty, {0.25f, 1.0f}, {1}, {-0.25f, 1.0f}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        populations p(0, 1, 0);
        auto& cell = p.input(0);
        auto& classifier = cell.input_classifier();
        cell.input() = r.input;
        cell.previous_input() = r.previous;
        set_lanes(classifier.class_mask, {7, 7, 7, 7, 7, 7, 7, 7});

        ai::classify_input_step(cell);

        EXPECT_TRUE(same_lanes(classifier.class_mask, r.class_vector));
        // The class ring moves on by one without a store.
        EXPECT_EQ(classifier.echolines.ring.write_position, 0);
        EXPECT_TRUE(same_lanes(classifier.echolines.ring.at(0)->value, {}));
        // The change is the newest ring entry, and the first push makes every window total equal
        // to it (the empty entries leaving the windows take back their FLT_MIN weights).
        const auto& container = cell.echoline_container;
        EXPECT_EQ(container.ring.write_position, 0);
        EXPECT_TRUE(same_value(container.ring.at_uncached(0)->value, r.change));
        for (int k = 0; k < 4; ++k) {
            EXPECT_TRUE(
                same_value(container.futurelines.at_uncached(k)->first_predicted.value, r.change))
                << "element " << k;
        }
    }
}

TEST(ClassifyInputValue, ClassifiesTheTrialValueIntoTheCurrentRingEntry) {
    populations p(0, 1, 0);
    auto& cell = p.input(0);
    auto& s = cell.input_classifier().echolines;
    cell.input() = {0.1f, 1.0f};
    cell.trial_value() = {0.9f, 1.0f};
    s.ring.write_position = 7;

    ai::classify_input_value(cell);

    const std::vector<float> six = {0, 0, 0, 0, 0, 0, 1};
    EXPECT_TRUE(same_lanes(cell.input_classifier().class_mask, six));
    EXPECT_EQ(s.ring.write_position, 7);
    EXPECT_TRUE(same_lanes(s.ring.at(7)->value, six));
    EXPECT_TRUE(same_lanes(s.lines.operant_output_line.at(0)->value, six));
}

TEST(WalksWithoutEffect, TheValueRingWalkAndTheLinesParameterHookChangeNothing) {
    populations p(1, 1, 1);
    auto& ring = p.input(0).echoline_container.ring;
    ring.at(2)->value = {1.0f, 1.0f};
    ring.write_position = 2;
    auto& lines = p.output(0).input_classifier.echolines;
    set_lanes(lines.lines.operant_lines[1].at(2)->value, {0, 1});
    lines.lines.outputcells_state = ai::outputcells_state_t::from_operant_output_line;
    const std::vector<uint32_t> output_before = vector_bits(lines);
    const std::vector<uint32_t> input_before = vector_bits(p.input(0).input_classifier().echolines);
    const std::vector<uint32_t> predictions_before = prediction_bits(p);

    ai::walk_innercells(p.input(0));
    ai::walk_innercells(p.operant(0));
    ai::net_changed(lines.lines);
    ai::net_changed(p.input(0).input_classifier().echolines.lines);

    EXPECT_EQ(vector_bits(lines), output_before);
    EXPECT_EQ(vector_bits(p.input(0).input_classifier().echolines), input_before);
    EXPECT_EQ(prediction_bits(p), predictions_before);
    EXPECT_EQ(lines.lines.outputcells_state, ai::outputcells_state_t::from_operant_output_line);
    EXPECT_EQ(ring.write_position, 2);
    EXPECT_TRUE(same_value(ring.at(2)->value, {1.0f, 1.0f}));
}

}  // namespace
