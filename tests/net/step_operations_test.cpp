// The net's step operations: the update step predicts before it learns and runs the update of
// the cells of the global net, the line modes follow the step's operations, the classify pass
// classifies the outputs' own values and stores the classes without advancing, and the
// collectors of the step and the status screen fill the controller's containers.
#include "net/net_step_operations.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <string>
#include <vector>

#include "net/net_value_access.h"
#include "net_fixture.h"
#include "scripted_steps.h"

namespace {

using ai::cell_value;
using net_test::NetFixture;

using NetStepOperations = NetFixture;

// The number of futureline elements of the operants and inputs whose first predicted cell holds
// a prediction of the step (a prediction state with weight).
int32_t predicted_element_count() {
    int32_t n = 0;
    const auto count = [&n](auto& cell) {
        linked_list::for_each_element(cell.echoline_container.futurelines, [&n](auto& e) {
            n += e.first_predicted.prediction_state.state.weight > FLT_MIN ? 1 : 0;
        });
    };
    linked_list::for_each_element(*operants_pipeline, count);
    linked_list::for_each_element(*inputs_pipeline, count);
    return n;
}

// The classifiers that a step's learning creates first predict in the next step: the update of
// the cells runs before the learning.
TEST(UpdateStep, PredictsWithTheClassifiersOfEarlierStepsBeforeItLearns) {
    auto net = net_script::controller_net();
    net_script::published_net published(net.get());
    int32_t first_learning_step = -1;
    for (int32_t t = 0; t < 40 && first_learning_step < 0; ++t) {
        net_script::scripted_step(*net, t, [&] {
            if (net_script::classifier_count(true) > 0) {
                first_learning_step = t;
                EXPECT_EQ(predicted_element_count(), 0) << "step " << t;
            }
        });
    }
    ASSERT_GE(first_learning_step, 0);
    net_script::scripted_step(*net, first_learning_step + 1,
                              [] { EXPECT_GT(predicted_element_count(), 0); });
}

// The update step runs the update of the cells of `net_instance`, the one net object; while no
// net is published it runs its own, so that the step predicts either way.
TEST(UpdateStep, RunsTheUpdateOfTheCellsWhetherTheNetIsPublishedOrNot) {
    for (const bool publish : {true, false}) {
        SCOPED_TRACE(publish ? "published" : "not published");
        auto net = net_script::controller_net();
        net_instance = publish ? net.get() : nullptr;
        net_script::scripted_steps(*net, 0, 30);
        net_script::scripted_step(*net, 30, [] { EXPECT_GT(predicted_element_count(), 0); });
        net_instance = nullptr;
    }
}

// The line mode of every input and output cell: 1 (the class-vector lines) after the update
// step, 2 (the operant line) after the update-output-lines pass, 0 after the advance.
TEST(StepOperations, LineModesFollowTheStepsOperations) {
    auto net = net_script::controller_net();
    net_script::published_net published(net.get());
    net_script::scripted_steps(*net, 0, 12);
    const auto modes = [] {
        std::vector<ai::outputcells_state_t> m;
        linked_list::for_each_element(*inputs_pipeline, [&m](pipelines::input_cell& cell) {
            m.push_back(cell.input_classifier().echolines.lines.outputcells_state);
        });
        linked_list::for_each_element(*outputs_pipeline, [&m](pipelines::output_cell& cell) {
            m.push_back(cell.input_classifier.echolines.lines.outputcells_state);
        });
        return m;
    };
    using state = ai::outputcells_state_t;
    const auto all = [](state s) { return std::vector<state>(4, s); };

    net->net_level2_pass();
    net->update_step();
    EXPECT_EQ(modes(), all(state::from_output_lines));
    net->update_output_lines_pass();
    EXPECT_EQ(modes(), all(state::from_operant_output_line));
    net->classify_pass();
    EXPECT_EQ(modes(), all(state::from_operant_output_line));
    net->advance_step();
    EXPECT_EQ(modes(), all(state::initial));
}

// The classify pass classifies an output's `value` (not its current value) and an input's
// `input`, stores each class vector at the ring's current position without advancing, and sets
// it as the first cells; a second pass in the same step overwrites the first one's store.
TEST_F(NetStepOperations, ClassifyPassStoresTheClassesOfTheStepWithoutAdvancing) {
    build(1, 1);
    net->net_level2_pass();  // both class rings at position 0
    pipelines::output_cell& out = output(0);
    out.pending_prediction() = {0.9f, 1.0f};  // the current value would be about 0.9
    input(0).input() = {1.0f, 1.0f};

    auto& out_structure = out.input_classifier.echolines;
    auto& in_structure = input(0).input_classifier().echolines;
    const auto lanes = [](const auto& v, int n) {
        std::vector<float> l;
        for (int i = 0; i < n; ++i) {
            l.push_back(v[i]);
        }
        return l;
    };

    struct row {
        const char* what;
        float output_value;  // negative: `value` left empty
        std::vector<float> output_class;
    };
    const row rows[] = {
        // value empty {0, FLT_MIN}: 0 is nearest to prototype 0.
        {"empty value", -1.0f, {1, 0, 0, 0}},
        // value 0.9: nearest 1, and 1/3 and 2/3 in the band.
        {"value 0.9", 0.9f, {0, 1, 1, 1}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        if (r.output_value >= 0.0f) {
            out.value() = {r.output_value, 1.0f};
        }
        net->classify_pass();

        EXPECT_EQ(out_structure.ring.write_position, 0);
        EXPECT_EQ(lanes(out_structure.ring.at(0)->value, 4), r.output_class);
        EXPECT_EQ(lanes(out_structure.lines.operant_output_line.at(0)->value, 4), r.output_class);
        for (auto& line : out_structure.lines.operant_lines.data) {
            EXPECT_EQ(lanes(line.at(0)->value, 4), r.output_class);
        }
        // The input 1.0: one-hot at the last of 8 prototypes spread from 0 to 1.
        const std::vector<float> input_class = {0, 0, 0, 0, 0, 0, 0, 1};
        EXPECT_EQ(in_structure.ring.write_position, 0);
        EXPECT_EQ(lanes(in_structure.ring.at(0)->value, 8), input_class);
        EXPECT_EQ(lanes(in_structure.lines.operant_output_line.at(0)->value, 8), input_class);
    }
}

// --- the collectors ---

// Outputs first, then inputs; each entry sorted by key, the greatest first. The vector grows to
// outputs + inputs and is never shrunk; an entry of a cell without levels stays as it was.
TEST_F(NetStepOperations, CollectIoRecordsGivesOutputsThenInputsKeysDescending) {
    using pairs = ai::energy_level_pairs;
    const auto fill = [](ai::operant_input_energy_levels_struct& table,
                         std::vector<ai::energy_level_pair> entries) {
        table.set_level_count(static_cast<int32_t>(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i) {
            table.levels.at(static_cast<int32_t>(i))->key = entries[i].key;
            table.levels.at(static_cast<int32_t>(i))->level = entries[i].level;
        }
    };
    const auto same = [](const pairs& a, const pairs& b) {
        if (a.size() != b.size()) {
            return false;
        }
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i].key != b[i].key || a[i].level != b[i].level) {
                return false;
            }
        }
        return true;
    };

    struct row {
        const char* what;
        size_t entries_before;
        size_t entries_after;
    };
    const row rows[] = {{"empty vector", 0, 3}, {"longer vector", 4, 4}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        build(2, 1);
        fill(output(0).energy_levels, {{0.1f, 1.0f}, {0.5f, 2.0f}, {-0.2f, 3.0f}});
        fill(input(0).energy_levels(), {{-0.5f, 4.0f}, {0.3f, 5.0f}});

        std::vector<pairs> records(r.entries_before);
        if (r.entries_before > 3) {
            records[3] = {{9.0f, 9.0f}};
        }
        net->collect_io_records(records);

        ASSERT_EQ(records.size(), r.entries_after);
        EXPECT_TRUE(same(records[0], {{0.5f, 2.0f}, {0.1f, 1.0f}, {-0.2f, 3.0f}}));
        EXPECT_TRUE(same(records[1], {{0.3f, 5.0f}, {-0.5f, 4.0f}}));
        EXPECT_TRUE(records[2].empty());
        if (r.entries_after > 3) {
            EXPECT_TRUE(same(records[3], {{9.0f, 9.0f}}));
        }
    }
}

// Each of the first 3 inputs marks record k with source 0, then each of the first 3 outputs,
// again from record 0, with source 1; the records grow to at least 3 and keep everything else.
TEST_F(NetStepOperations, CollectDisplayRecordsMarksInputsThenOutputsFromRecordZero) {
    constexpr int32_t untouched = -1;
    struct row {
        int32_t inputs, outputs;
        size_t records_before;
        std::vector<int32_t> sources;  // per record, or untouched
    };
    const row rows[] = {
        {2, 1, 0, {1, 0, untouched}},
        {3, 3, 0, {1, 1, 1}},
        {4, 0, 5, {0, 0, 0, untouched, untouched}},
        {0, 2, 1, {1, 1, untouched}},
        {0, 0, 0, {untouched, untouched, untouched}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::to_string(r.inputs) + " inputs, " + std::to_string(r.outputs) +
                     " outputs");
        build(r.inputs, r.outputs);
        ai::display_records owner;
        owner.charts.resize(r.records_before);
        for (ai::display_record& record : owner.charts) {
            record.name = "kept";
            for (int32_t& number : record.numbers) {
                number = 7;
            }
        }
        owner.numbers[0] = 16;
        owner.numbers[1] = 4;

        net->collect_display_records(owner);

        ASSERT_EQ(owner.charts.size(), r.sources.size());
        for (size_t k = 0; k < r.sources.size(); ++k) {
            SCOPED_TRACE("record " + std::to_string(k));
            const ai::display_record& record = owner.charts[k];
            const int32_t kept = k < r.records_before ? 7 : 0;
            if (r.sources[k] == untouched) {
                EXPECT_EQ(record.numbers[0], kept);
                EXPECT_EQ(record.numbers[1], kept);
                EXPECT_EQ(record.numbers[2], kept);
                EXPECT_EQ(record.numbers[3], kept);
            } else {
                EXPECT_EQ(record.numbers[0], ai::display_record_tag);
                EXPECT_EQ(record.numbers[1], r.sources[k]);
                EXPECT_EQ(record.numbers[2], 16);
                EXPECT_EQ(record.numbers[3], 4);
            }
            EXPECT_EQ(record.name, k < r.records_before ? "kept" : "");
        }
    }
}

}  // namespace
