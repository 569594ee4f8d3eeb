// The association cells' own step: which splitters the class vectors activate, what their
// classifiers predict with the pairing's activations, the accounting of unpredicted targets, and
// the learning that gives every target with a value one classifier per splitter list.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <string>
#include <vector>

#include "association_fixture.h"
#include "cell_populations.h"
#include "net/cells/association_cells.h"
#include "net/cells/association_passes.h"

// A namespace of this file's own: its using-directive reaches no other test file that
// compiles in the same batch.
namespace association_cells_test {
namespace {

using namespace association_test;

using cells_test::targets_of;

// Every class vector of the class-vector lines active (positive lanes), of one output cell and
// of `input_count` input cells.
void activate_class_vector_lines(association_fixture& f, int input_count) {
    for (int l = 0; l < 4; ++l) {
        for (int o = 0; o < 4; ++o) {
            set_vector(f.output_element(0, l, o), {1.0f, 0.5f, 0.25f, 0.125f});
        }
        for (int b = 0; b < input_count; ++b) {
            for (int c = 0; c < 4; ++c) {
                set_vector(f.input_element(b, l, c), {0.0f, 0.0f, 1.0f});
            }
        }
    }
}

// The step's two operations, each with the effect it shows on a probe it reaches.
struct operation {
    std::string name;
    void (*run)(association_fixture&);
    probe_effect effect;
};

std::vector<operation> step_operations() {
    return {
        {"update_splitters",
         [](association_fixture& f) {
             ai::update_splitters(*f.entry, f.outputs, f.inputs, f.operants, ai::step_mode_step);
         },
         probe_effect::learned},
        {"step_splitters",
         [](association_fixture& f) {
             ai::step_splitters(*f.entry, f.outputs, f.inputs, f.operants, ai::step_mode_step);
         },
         probe_effect::first_predicted},
    };
}

// In the controller's net (1 output, 3 inputs, 1 operant) with every class vector active, the
// step reaches the splitters [l][0][o][b][c] with b < 3 and c >= o; an inactive element leaves
// out its pairings. Every other splitter is never touched: another output position, the fourth
// input position, and every c below o (such as [l][a][2][b][1]).
TEST(AssociationStep, ReachesExactlyThePairingsOfActiveElementsFromTheOutputPositionOn) {
    for (const operation& r : step_operations()) {
        SCOPED_TRACE(r.name);
        association_fixture f(1, 3, 1);
        activate_class_vector_lines(f, 3);
        // Inactive: output line 1 element 2, input 1's line 3 element 3.
        set_vector(f.output_element(0, 1, 2), {});
        set_vector(f.input_element(1, 3, 3), {});
        probes p(f);

        r.run(f);

        EXPECT_TRUE(effects_are(
            p,
            [](const splitter_index& s) {
                return s.a == 0 && s.b < 3 && s.c >= s.o && !(s.l == 1 && s.o == 2) &&
                       !(s.l == 3 && s.b == 1 && s.c == 3);
            },
            r.effect));
        EXPECT_EQ(p.effect(flat({0, 0, 2, 0, 1})), probe_effect::none);
    }
}

TEST(AssociationStep, EmptyOutputsOrInputsReachNothing) {
    struct row {
        int outputs, inputs;
    };
    for (const row r : {row{0, 3}, row{1, 0}}) {
        SCOPED_TRACE(std::to_string(r.outputs) + " outputs, " + std::to_string(r.inputs) +
                     " inputs");
        association_fixture f(r.outputs, r.inputs, 1);
        if (r.outputs > 0) {
            set_vector(f.output_element(0, 0, 0), {1.0f});
        }
        if (r.inputs > 0) {
            set_vector(f.input_element(0, 0, 0), {1.0f});
            f.in(0, 0).first_predicted.value = {1.0f, 1.0f};
        }
        f.op(0, 0).first_predicted.value = {1.0f, 1.0f};
        probes p(f);

        ai::update_splitters(*f.entry, f.outputs, f.inputs, f.operants, ai::step_mode_step);
        ai::step_splitters(*f.entry, f.outputs, f.inputs, f.operants, ai::step_mode_step);

        EXPECT_TRUE(effects_are(
            p, [](const splitter_index&) { return false; }, probe_effect::none));
        // No classifier beside the probe, and the target with a value was not counted.
        EXPECT_EQ(f.splitter({0, 0, 0, 0, 0}).operants_side.classifiers.size(), 1);
        EXPECT_EQ(f.op(0, 0).first_predicted.first_l_prediction.contribution_count, 0.0f);
    }
}

// t = (1, 0, 0, 0) and x = (0.5, 0, ..., 0): only A[0] = 0.5 is greater than 0, so each
// classifier adds prototype 0 of its first bank with factor 0.5·(1 - w0) and prototype 0 of its
// second bank with factor 0.5·w0 into its target's first predicted cell, and hands the same to
// that cell's l-prediction statistics; the targets on line l that no classifier covers are
// counted once.
TEST(AssociationStep, PredictsWithTheProductOfTheTwoClassVectorsAndCountsUncoveredTargets) {
    association_fixture f(1, 3, 1);
    set_vector(f.output_element(0, 2, 1), {1.0f});
    set_vector(f.input_element(1, 2, 3), {0.5f});
    auto& splitter = f.splitter({2, 0, 1, 1, 3});  // the only one activated
    auto* c = splitter.operants_side.classifiers.emplace_back_locked(&f.op(0, 2));
    for (int k = 0; k < 32; ++k) {
        c->first_bank.prototypes[k] = {100.0f, 1.0f};
        c->second_bank.prototypes[k] = {100.0f, 1.0f};
        c->activation_weights[k] = 0.75f;
    }
    c->first_bank.prototypes[0] = {2.0f, 1.0f};
    c->second_bank.prototypes[0] = {4.0f, 1.0f};
    c->activation_weights[0] = 0.25f;
    f.op(0, 2).first_predicted.value = {1.0f, 1.0f};     // covered by the classifier
    f.in(0, 2).first_predicted.value = {2.0f, 4.0f};     // no classifier in the inputs list
    f.in(0, 1).first_predicted.value = {2.0f, 4.0f};     // another line number
    f.in(2, 2).first_predicted.value = {5.0f, FLT_MIN};  // no value

    ai::step_splitters(*f.entry, f.outputs, f.inputs, f.operants, ai::step_mode_step);

    // Factors 0.375 and 0.125: {2·0.375 · 0.375, 0.375}, then {(2 + 4·0.125) · 0.5, 0.5}.
    const auto& predicted = f.op(0, 2).first_predicted;
    EXPECT_TRUE(same_bits(predicted.prediction_state.state, {0.625f, 0.5f}));
    // One contribution each (prototype 0 only): a = 0.5 against weight 1, d = 1.5, a²/d = 1/6.
    EXPECT_EQ(predicted.first_l_prediction.contribution_count, 1.0f);
    EXPECT_EQ(predicted.second_l_prediction.contribution_count, 1.0f);
    EXPECT_FLOAT_EQ(predicted.first_l_prediction.influence_sum, 1.0f / 6.0f);
    EXPECT_FLOAT_EQ(predicted.second_l_prediction.influence_sum, 1.0f / 6.0f);
    EXPECT_TRUE(same_bits(f.op(0, 2).second_predicted.prediction_state.state, empty_value));
    EXPECT_TRUE(same_bits(f.op(0, 2).third_predicted.prediction_state.state, empty_value));
    EXPECT_EQ(f.op(0, 2).claimed, 1);

    // Input 0's element 2 counted unpredicted: an empty prototype, a = 1 against weight 4.
    const auto& uncovered = f.in(0, 2).first_predicted;
    EXPECT_EQ(uncovered.first_l_prediction.contribution_count, 1.0f);
    EXPECT_EQ(uncovered.first_l_prediction.influence_sum, 0.25f);
    EXPECT_TRUE(same_bits(uncovered.prediction_state.state, empty_value));
    EXPECT_EQ(f.in(0, 1).first_predicted.first_l_prediction.contribution_count, 0.0f);
    EXPECT_EQ(f.in(2, 2).first_predicted.first_l_prediction.contribution_count, 0.0f);
    EXPECT_EQ(f.in(1, 2).first_predicted.first_l_prediction.contribution_count, 0.0f);
}

// A class vector of +0.0 lanes is inactive. One with a -0.0 lane is active: its splitter gets a
// classifier for every target with a value, yet every activation is ±0, so no prototype moves,
// the activation weights stay +0.0 and nothing is predicted.
TEST(AssociationStep, NegativeZeroIsActiveButPredictsNothing) {
    struct row {
        std::string name;
        float t0, x0;
        int classifiers;  // per list of splitter [0][0][0][0][0]
    };
    const std::vector<row> rows = {
        {"t = +0.0", 0.0f, 1.0f, 0},
        {"t = -0.0", -0.0f, 1.0f, 1},
        {"x = -0.0", 1.0f, -0.0f, 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        association_fixture f(1, 3, 1);
        set_vector(f.output_element(0, 0, 0), {r.t0});
        set_vector(f.input_element(0, 0, 0), {r.x0});
        f.op(0, 0).first_predicted.value = {1.0f, 1.0f};
        f.in(0, 0).first_predicted.value = {2.0f, 1.0f};

        ai::update_splitters(*f.entry, f.outputs, f.inputs, f.operants, ai::step_mode_step);
        ai::step_splitters(*f.entry, f.outputs, f.inputs, f.operants, ai::step_mode_step);

        auto& splitter = f.splitter({0, 0, 0, 0, 0});
        auto& operants_list = splitter.operants_side.classifiers;
        auto& inputs_list = splitter.inputs_side.classifiers;
        ASSERT_EQ(operants_list.size(), r.classifiers);
        ASSERT_EQ(inputs_list.size(), r.classifiers);
        if (r.classifiers > 0) {
            EXPECT_EQ(operants_list.at(0)->target, &f.op(0, 0));
            EXPECT_EQ(inputs_list.at(0)->target, &f.in(0, 0));
            for (int k = 0; k < 32; ++k) {
                const auto& c = *operants_list.at(0);
                EXPECT_EQ(std::bit_cast<uint32_t>(c.activation_weights[k]), 0u) << k;
                EXPECT_TRUE(same_bits(c.first_bank.prototypes[k], empty_value)) << k;
                EXPECT_TRUE(same_bits(c.second_bank.prototypes[k], empty_value)) << k;
            }
        }
        const auto expect_nothing_predicted = [](const auto& predicted) {
            EXPECT_TRUE(same_bits(predicted.prediction_state.state, empty_value));
            EXPECT_EQ(predicted.first_l_prediction.contribution_count, 0.0f);
        };
        expect_nothing_predicted(f.op(0, 0).first_predicted);
        expect_nothing_predicted(f.in(0, 0).first_predicted);
    }
}

// Every target whose element l has a value gets one classifier in every list of every splitter
// that line l activates, in population order; a second update and the step in between add none.
TEST(AssociationStep, TwoUpdatesLeaveOneClassifierPerTargetWithAValue) {
    association_fixture f(1, 3, 1);
    activate_class_vector_lines(f, 3);
    for (int k = 0; k < 4; ++k) {
        f.op(0, k).first_predicted.value = {1.0f, 1.0f};
        for (int b = 0; b < 3; ++b) {
            f.in(b, k).first_predicted.value = {1.0f, 1.0f};
        }
    }
    f.in(1, 2).first_predicted.value = {1.0f, FLT_MIN};  // no value: no classifier

    ai::update_splitters(*f.entry, f.outputs, f.inputs, f.operants, ai::step_mode_step);
    ai::step_splitters(*f.entry, f.outputs, f.inputs, f.operants, ai::step_mode_step);
    ai::update_splitters(*f.entry, f.outputs, f.inputs, f.operants, ai::step_mode_step);

    int activated = 0;
    for (int i = 0; i < 1024; ++i) {
        const splitter_index s = unflat(i);
        auto& splitter = f.splitter(s);
        const bool reached = s.a == 0 && s.b < 3 && s.c >= s.o;
        activated += reached ? 1 : 0;
        std::vector<const void*> operant_targets, input_targets;
        if (reached) {
            operant_targets = {&f.op(0, s.l)};
            for (int b = 0; b < 3; ++b) {
                if (!(b == 1 && s.l == 2)) {
                    input_targets.push_back(&f.in(b, s.l));
                }
            }
        }
        EXPECT_EQ(targets_of(splitter.operants_side.classifiers), operant_targets) << name(s);
        EXPECT_EQ(targets_of(splitter.inputs_side.classifiers), input_targets) << name(s);
    }
    EXPECT_EQ(activated, 4 * 10 * 3);
}

// A fifth output cell, input cell or line element is never read: the array has no place for it.
// The one pairing inside the array, [0][1][0][1][3], is reached; the pairings of output 0's and
// input 0's element 4, and of output 4 and input 4 (all active), are not.
TEST(AssociationStep, AFifthCellOrLineElementIsNeverRead) {
    std::vector<operation> operations = step_operations();
    operations.insert(
        operations.end(),
        {
            {"variant 1",
             [](association_fixture& f) {
                 ai::select_assoc_pass(*f.entry, f.outputs, f.inputs, ai::step_mode_step, false);
             },
             probe_effect::first_predicted},
            {"variant 3 (operant lines)",
             [](association_fixture& f) {
                 ai::select_assoc_pass(*f.entry, f.outputs, f.inputs, ai::step_mode_anneal, false);
             },
             probe_effect::second_predicted},
        });
    for (const operation& r : operations) {
        SCOPED_TRACE(r.name);
        association_fixture f(5, 5, 1);
        for (int cell = 0; cell < 5; ++cell) {
            linked_list::resize_counted(f.output_lines(cell).output_lines[0], 5);
            linked_list::resize_counted(f.output_lines(cell).operant_output_line, 5);
            linked_list::resize_counted(f.input_lines(cell).output_lines[0], 5);
            linked_list::resize_counted(f.input_lines(cell).operant_output_line, 5);
        }
        set_vector(f.output_element(0, 0, 4), {1.0f});
        set_vector(f.output_operant_element(0, 4), {1.0f});
        for (int c = 0; c < 5; ++c) {
            set_vector(f.output_element(4, 0, c), {1.0f});
            set_vector(f.output_operant_element(4, c), {1.0f});
            set_vector(f.input_element(4, 0, c), {1.0f});
            set_vector(f.input_operant_element(4, c), {1.0f});
        }
        for (int b = 0; b < 4; ++b) {
            set_vector(f.input_element(b, 0, 4), {1.0f});
            set_vector(f.input_operant_element(b, 4), {1.0f});
        }
        set_vector(f.output_element(1, 0, 0), {1.0f});
        set_vector(f.input_element(1, 0, 3), {1.0f});
        for (int b = 0; b < 5; ++b) {
            f.in(b, 0).first_predicted.value = {1.0f, 1.0f};
        }
        probes p(f);

        r.run(f);

        const bool class_vector_lines = r.effect != probe_effect::second_predicted;
        EXPECT_TRUE(effects_are(
            p,
            [class_vector_lines](const splitter_index& s) {
                return class_vector_lines && flat(s) == flat({0, 1, 0, 1, 3});
            },
            r.effect));
    }
}

}  // namespace
}  // namespace association_cells_test
