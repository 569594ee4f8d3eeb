// The net passes: the robot step's pass (the output cells classify their current value, the
// operants push their reference's change), the annealer's evaluation (its energy worked out by
// hand in its three forms, each evaluation restarting the third predicted cells from the second,
// nothing moved that the step owns) and the association dispatch by step mode and flag.
#include "net/net_passes.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "net/records/prediction_walks.h"
#include "net_fixture.h"
#include "scripted_steps.h"

namespace {

using ai::cell_value;
using net_test::empty;
using net_test::expect_same;
using net_test::NetFixture;

using NetPasses = NetFixture;

bool same_bits(const cell_value& a, const cell_value& b) {
    return std::memcmp(&a, &b, sizeof(cell_value)) == 0;
}

// --- net_level2_pass ---

// An output's class comes from `value` while it has weight, else from pending_value +
// pending_prediction added component by component. The 4 prototypes lie at 0, 1/3, 2/3 and 1;
// the mask holds the nearest class and every class in the band from 0.25 out to the value.
TEST_F(NetPasses, Level2PassClassifiesEachOutputsCurrentValue) {
    struct row {
        const char* what;
        cell_value value, pending_value, pending_prediction;
        float mask[4];
    };
    const row rows[] = {
        // 0.9: nearest 1 (class 3); 1/3 and 2/3 in the band.
        {"value with weight", {0.9f, 1.0f}, {0.2f, 1.0f}, {1.0f, 1.0f}, {0, 1, 1, 1}},
        // -0.9: nearest 0; no prototype lies on the negative side.
        {"negative value", {-0.9f, 1.0f}, {0.2f, 1.0f}, {1.0f, 1.0f}, {1, 0, 0, 0}},
        // {1.2, 2}: 0.6, nearest 2/3 (class 2), 1/3 in the band. pending_value alone (0.2) would
        // give class 1 only, pending_prediction alone (1.0) classes 1 to 3.
        {"empty value", empty, {0.2f, 1.0f}, {1.0f, 1.0f}, {0, 1, 1, 0}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        build(1, 1);
        pipelines::output_cell& out = output(0);
        out.value() = r.value;
        out.pending_value() = r.pending_value;
        out.pending_prediction() = r.pending_prediction;

        net->net_level2_pass();

        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(out.input_classifier.class_mask[i], r.mask[i]) << "lane " << i;
        }
        // The class ring moved on by one position, from -1 to 0.
        EXPECT_EQ(out.input_classifier.echolines.ring.write_position, 0);
    }
}

TEST_F(NetPasses, Level2PassPushesEachOperantsReferenceChangeIntoItsEcholines) {
    build(1, 1);
    pipelines::operant_cell& op = operant(0);
    op.previous_reference() = {1.0f, 1.0f};
    net->set_operant_reference({1.5f, 1.0f}, {0.0f, 0.0f});

    net->net_level2_pass();

    // change = {1.5 - 1.0, 1}: pushed at position 0; every window (1, 2, 4, 8 entries) holds it
    // alone beside empty entries: sum 0 + 0.5 - 0, weight FLT_MIN + 1 - FLT_MIN = 1.
    auto& container = op.echoline_container;
    EXPECT_EQ(container.ring.write_position, 0);
    expect_same(container.ring.at(0)->value, {0.5f, 1.0f}, "ring entry 0");
    for (int k = 0; k < 4; ++k) {
        expect_same(container.futurelines.at(k)->first_predicted.value, {0.5f, 1.0f},
                    ("futureline element " + std::to_string(k)).c_str());
    }
}

// --- the evaluation ---

// What an evaluation row sets up: one output, the operant or none, and the given inputs.
struct energy_case {
    const char* what;
    bool with_operant;
    std::vector<float> input_levels;  // each input's current level L
    float energy;                     // worked out by hand
    std::vector<float> appended;      // the energies the target entry receives, operants first
};

// A net with nothing learned, so that no classifier adds to a predicted cell. The operant has
// reference 1 and value 0.5: every cumulative value along its futureline elements stays {1, 1}
// (an empty third cell adds value 0 and weight FLT_MIN), each midpoint with the reference is 1,
// and each term is |1 - 0.5| = 0.5, weighted 1 + 2 + 4 + 8: 7.5. An input's trial value is 0.7
// and its table holds one entry at key 0.3: every cumulative value stays 0.7, every estimate of
// moving from 0.7 to 0.7 is its current level L, and its energy is 15 L. Every third cell starts
// with a stray prediction {5, 1}, which the evaluation must replace by the second cell's (empty)
// one: left in place it would move every cumulative value.
TEST_F(NetPasses, AnEvaluationGivesTheOperantsAndInputsEnergyInEachOfItsForms) {
    const energy_case cases[] = {
        {"operant and two inputs", true, {0.5f, 0.25f}, 18.75f, {7.5f, 7.5f, 3.75f}},
        {"no operants", false, {0.5f, 0.25f}, 11.25f, {7.5f, 3.75f}},
        {"no inputs", true, {}, 7.5f, {7.5f}},
    };
    for (const energy_case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int form = 0; form < 3; ++form) {
            SCOPED_TRACE("form " + std::to_string(form));
            build(static_cast<int32_t>(c.input_levels.size()), 1, c.with_operant);
            const auto stray = [](auto& futurelines) {
                linked_list::for_each_element(futurelines, [](auto& element) {
                    element.third_predicted.prediction_state.state = {5.0f, 1.0f};
                });
            };
            if (c.with_operant) {
                net->set_operant_value({0.5f, 1.0f});
                net->set_operant_reference({1.0f, 1.0f}, {0.0f, 0.0f});
                stray(operant(0).echoline_container.futurelines);
            }
            for (int32_t k = 0; k < static_cast<int32_t>(c.input_levels.size()); ++k) {
                auto& table = input(k).energy_levels();
                table.set_level_count(1);
                table.levels.at(0)->key = 0.3f;
                table.current_level = c.input_levels[static_cast<size_t>(k)];
                net->set_input_trial_value(k, 0.7f, false);
                stray(input(k).echoline_container.futurelines);
            }

            ai::operant_input_energy_level_struct values;
            ai::operant_input_energy_level_struct target;
            ai::energy_trace_table trace;
            trace.row_count = 7;  // a stray count from an earlier evaluation
            float energy = 0.0f;
            switch (form) {
                case 0:
                    energy = net->run_main_step_with_values(values, &target, false, &trace);
                    break;
                case 1:
                    energy = net->run_main_step_with_values(values, nullptr, true, &trace);
                    break;
                default:
                    energy = net->run_main_step(false, &trace);
                    break;
            }
            EXPECT_EQ(energy, c.energy);
            EXPECT_EQ(trace.row_count, static_cast<int32_t>(c.appended.size()));

            std::vector<float> appended;
            for (int32_t k = 0; k < target.values.size(); ++k) {
                appended.push_back(target.values.at(k)->value);
            }
            EXPECT_EQ(appended, form == 0 ? c.appended : std::vector<float>{});
            target.release();
        }
    }
}

// Every evaluation starts from the predictions that the second cells hold, whatever an earlier
// one added: on a net that has learned, two evaluations of the same trial leave the same third
// and fourth cells and give the same energy, and neither moves a ring or a window of the step.
TEST_F(NetPasses, EvaluationsRepeatFromTheSecondCellsAndMoveNothingOfTheStep) {
    auto learned = net_script::controller_net();
    ai::operant_net& n = *learned;
    net_script::published_net published(&n);
    net_script::scripted_steps(n, 0, 60);
    // The next step's beginning, as the annealing sees it: values in, the step's pass run, the
    // second cells' predictions collected.
    n.set_operant_value({0.25f, 1.0f});
    n.set_operant_reference({0.1f, 1.0f}, {0.0f, 0.0f});
    const float flags[8] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    n.set_pipeline_inputs<8>(flags);
    n.net_level2_pass();
    n.update_output_lines_pass();
    n.select_assoc_pass(ai::step_mode_anneal, false);
    for (int32_t k = 0; k < 3; ++k) {
        n.set_input_trial_value(k, 0.5f, false);
    }
    n.set_output_trial_value(0, 0.9f);

    // Every futureline element's predicted cells and the step's positions and windows, in a
    // fixed order.
    struct snapshot {
        std::vector<cell_value> second, third, fourth, windows;
        std::vector<int32_t> positions;
    };
    const auto take = [&] {
        snapshot s;
        const auto add = [&s](auto& cell) {
            auto& container = cell.echoline_container;
            s.positions.push_back(container.ring.write_position);
            linked_list::for_each_element(container.futurelines, [&s](auto& e) {
                s.second.push_back(e.second_predicted.prediction_state.state);
                s.third.push_back(e.third_predicted.prediction_state.state);
                s.fourth.push_back(e.fourth_predicted.prediction_state.state);
                s.windows.push_back(e.first_predicted.value);
            });
        };
        linked_list::for_each_element(*operants_pipeline, add);
        linked_list::for_each_element(*inputs_pipeline, [&](pipelines::input_cell& cell) {
            add(cell);
            s.positions.push_back(cell.input_classifier().echolines.ring.write_position);
        });
        linked_list::for_each_element(*outputs_pipeline, [&](pipelines::output_cell& cell) {
            s.positions.push_back(cell.input_classifier.echolines.ring.write_position);
        });
        return s;
    };
    const auto same = [](const std::vector<cell_value>& a, const std::vector<cell_value>& b) {
        if (a.size() != b.size()) {
            return false;
        }
        for (size_t i = 0; i < a.size(); ++i) {
            if (!same_bits(a[i], b[i])) {
                return false;
            }
        }
        return true;
    };

    const snapshot before = take();
    const float first = n.run_main_step(false, nullptr);
    const snapshot once = take();
    const float second = n.run_main_step(false, nullptr);
    const snapshot twice = take();

    EXPECT_EQ(first, second);
    EXPECT_TRUE(same(once.third, twice.third));
    EXPECT_TRUE(same(once.fourth, twice.fourth));
    EXPECT_TRUE(same(before.second, twice.second));
    EXPECT_TRUE(same(before.windows, twice.windows));
    EXPECT_EQ(before.positions, twice.positions);
    // The trial's predictions reached some third cell beyond the second cell's.
    EXPECT_FALSE(same(once.third, once.second));
}

// --- the association dispatch ---

// Which predicted cell of a target the dispatch fed.
enum class fed { none, first, second, third };

// One classifier, every prototype {1, 1}, in two splitters, both bound to element 0 of the
// operant: [0][0][0][0][0], which the step's pass (variant 1) and the evaluation passes (4 and
// 5) reach, and [0][0][1][0][1], which variant 1 and the annealing passes (2 and 3) reach. Every
// line element of the output and the input holds class 0 (lane 0 = 1). Only the named cell
// changes; a mode above 3 (unsigned) and mode 1 change nothing.
TEST_F(NetPasses, TheAssociationDispatchFeedsTheCellOfItsStepMode) {
    struct row {
        int32_t mode;
        bool flag;
        fed cell;
    };
    const row rows[] = {
        {ai::step_mode_step, false, fed::first},
        {ai::step_mode_anneal, false, fed::second},
        {ai::step_mode_anneal, true, fed::second},
        {ai::step_mode_none, false, fed::none},
        {ai::step_mode_none, true, fed::none},
        {ai::step_mode_evaluate, false, fed::third},
        {ai::step_mode_evaluate, true, fed::third},
        {4, false, fed::none},
        {5, false, fed::none},
        {-1, true, fed::none},
    };
    for (const row& r : rows) {
        SCOPED_TRACE("mode " + std::to_string(r.mode) + (r.flag ? ", flag set" : ""));
        build(1, 1);
        auto& target = *operant(0).echoline_container.futurelines.at(0);
        for (auto* s :
             {&assoc_cells_pipeline->at(0, 0, 0, 0, 0), &assoc_cells_pipeline->at(0, 0, 1, 0, 1)}) {
            auto* c = s->operants_side.classifiers.emplace_back_locked(&target);
            for (int k = 0; k < 32; ++k) {
                c->first_bank.prototypes[k] = {1.0f, 1.0f};
                c->second_bank.prototypes[k] = {1.0f, 1.0f};
            }
        }
        const auto set_class_0 = [](auto& lines) {
            const auto set = [](auto& element) {
                element.value = {};
                element.value[0] = 1.0f;
            };
            for (auto& line : lines.output_lines.data) {
                linked_list::for_each_element(line, set);
            }
            linked_list::for_each_element(lines.operant_output_line, set);
        };
        set_class_0(output(0).input_classifier.echolines.lines);
        set_class_0(input(0).input_classifier().echolines.lines);

        net->select_assoc_pass(r.mode, r.flag);

        const auto changed = [](const auto& cell) {
            return !same_bits(cell.prediction_state.state, empty);
        };
        EXPECT_EQ(changed(target.first_predicted), r.cell == fed::first);
        EXPECT_EQ(changed(target.second_predicted), r.cell == fed::second);
        EXPECT_EQ(changed(target.third_predicted), r.cell == fed::third);
    }
}

}  // namespace
