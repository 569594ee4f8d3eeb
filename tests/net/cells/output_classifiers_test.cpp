// The output classifiers: the prediction loop, the element and line predictions by step mode, and
// the learning that gives every target with a value one classifier per list.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "cell_populations.h"
#include "net/cells/output_classifiers.h"
#include "net/records/element_records.h"
#include "tests/math/float_bits.h"

namespace {

using ai::cell_value;
using cells_test::same_value;
using cells_test::targets_of;

using cells_test::empty;
using math_test::nan;

using cells_test::vec;

template <int N>
vec<N> padded_vector(std::initializer_list<float> lanes) {
    vec<N> v;
    int i = 0;
    for (float x : lanes) {
        v[i++] = x;
    }
    for (; i < N; ++i) {
        v[i] = 0.0f;
    }
    return v;
}

// The class vector of an output-line element.
void set_vector(pipelines::operant_line_cell<3>& element, const std::vector<float>& lanes) {
    for (int i = 0; i < 4; ++i) {
        element.value[i] = i < static_cast<int>(lanes.size()) ? lanes[i] : 0.0f;
    }
}

template <int N>
testing::AssertionResult same_leading_lanes(const vec<N>& actual,
                                            std::initializer_list<float> expected) {
    int i = 0;
    for (float x : expected) {
        if (std::memcmp(&actual[i], &x, sizeof(float)) != 0) {
            return testing::AssertionFailure()
                   << "lane " << i << ": got " << actual[i] << ", expected " << x;
        }
        ++i;
    }
    return testing::AssertionSuccess();
}

// The futureline elements of one operant cell and of one input cell, as the cells' inits build
// them: the targets of the classifiers below.
struct targets_fixture {
    pipelines::futureline_structure<13> operant;
    pipelines::futureline_structure<1> input;

    targets_fixture() {
        operant.init();
        input.init();
    }
    ~targets_fixture() {
        operant.destroy();
        input.destroy();
    }

    pipelines::futureline_element<13>& op(int k) { return *operant.futurelines.at(k); }
    pipelines::futureline_element<1>& in(int k) { return *input.futurelines.at(k); }
};

// The echoline structure of one output cell, as built: output lines (`operant_lines`) of four
// elements whose classifier lists are empty.
struct output_lines_fixture {
    pipelines::echoline_structure<3> s;

    output_lines_fixture() { s.init(); }
    ~output_lines_fixture() { s.release_lists(); }

    pipelines::operant_line<3>& line(int k) { return s.lines.operant_lines[k]; }
    pipelines::operant_line_cell<3>& element(int k, int j) { return *line(k).at(j); }
};

// ---------------------------------------------------------------------------------------------
// Prediction

TEST(PredictionLoop, OnlyPositiveActivationsFeedTheCellOfTheStepModeWithBothBanksSplitByW) {
    struct row {
        int32_t mode;
        int cell;  // 1, 2, 3: the predicted cell fed; 0: none
    };
    const std::vector<row> rows = {{2, 1}, {0, 2}, {3, 3}, {1, 0}, {-1, 0}, {7, 0}};
    for (const row& r : rows) {
        targets_fixture t;
        pipelines::classifier_list<5> list;
        auto* c = list.emplace_back_locked(&t.op(0));
        for (int k = 0; k < 4; ++k) {
            c->first_bank.prototypes[k] = {8.0f, 1.0f};
            c->second_bank.prototypes[k] = {8.0f, 1.0f};
        }
        c->first_bank.prototypes[1] = {2.0f, 1.0f};
        c->second_bank.prototypes[1] = {4.0f, 1.0f};
        c->activation_weights[1] = 0.5f;
        t.op(0).first_predicted.value = {3.0f, 1.0f};

        // Only prototype 1, with a = 0.5: the first bank with 0.5·(1 - 0.5) = 0.25 gives
        // {0.125, 0.25}; the second with 0.5·0.5 = 0.25 then {(0.5 + 1)·0.5, 0.5}.
        ai::add_to_predictions(*c, padded_vector<4>({0.0f, 0.5f, -1.0f, nan}), r.mode);

        const auto& e = t.op(0);
        const cell_value fed{0.75f, 0.5f};
        EXPECT_TRUE(same_value(e.first_predicted.prediction_state.state, r.cell == 1 ? fed : empty))
            << r.mode;
        EXPECT_TRUE(
            same_value(e.second_predicted.prediction_state.state, r.cell == 2 ? fed : empty))
            << r.mode;
        EXPECT_TRUE(same_value(e.third_predicted.prediction_state.state, r.cell == 3 ? fed : empty))
            << r.mode;
        // One contribution to each l-prediction state, in the step's own mode only.
        const float count = r.cell == 1 ? 1.0f : 0.0f;
        EXPECT_EQ(e.first_predicted.first_l_prediction.contribution_count, count) << r.mode;
        EXPECT_EQ(e.first_predicted.second_l_prediction.contribution_count, count) << r.mode;
        linked_list::clear_counted(list);
    }
}

TEST(PredictionLoop, AThirtyTwoPrototypeClassifierRunsOverAllItsActivations) {
    targets_fixture t;
    pipelines::classifier_list<12> list;
    auto* c = list.emplace_back_locked(&t.in(3));
    for (int k = 0; k < 32; ++k) {
        c->first_bank.prototypes[k] = {static_cast<float>(k), 1.0f};
    }
    vec<32> a = padded_vector<32>({});
    a[31] = 1.0f;
    ai::add_to_predictions(list, a, 3);
    EXPECT_TRUE(same_value(t.in(3).third_predicted.prediction_state.state, {31.0f, 1.0f}));
    linked_list::clear_counted(list);
}

TEST(PredictionLoop, AClassifierWithoutATargetAddsNothing) {
    targets_fixture t;
    pipelines::classifier_list<5> list;
    auto* unbound = list.emplace_back_locked(nullptr);
    list.emplace_back_locked(&t.op(1))->first_bank.prototypes[0] = {1.0f, 1.0f};
    const vec<4> a = padded_vector<4>({1.0f});
    ai::add_to_predictions(*unbound, a, 2);
    ai::add_to_predictions(list, a, 2);
    // Only the bound classifier fed its target.
    EXPECT_TRUE(same_value(t.op(1).first_predicted.prediction_state.state, {1.0f, 1.0f}));
    linked_list::clear_counted(list);
}

TEST(ElementPrediction, AnActiveElementsVectorDrivesBothListsAndAnInactiveOneNothing) {
    struct row {
        std::string name;
        std::vector<float> vector;
        bool fed;
    };
    const std::vector<row> rows = {
        {"all +0.0", {0.0f, 0.0f, 0.0f, 0.0f}, false},
        // Active by its bit pattern, yet no activation is greater than 0.
        {"all -0.0", {-0.0f, -0.0f, -0.0f, -0.0f}, false},
        {"prototype 1 at 0.5", {0.0f, 0.5f, 0.0f, 0.0f}, true},
    };
    for (const row& r : rows) {
        targets_fixture t;
        output_lines_fixture o;
        auto& element = o.element(0, 0);
        set_vector(element, r.vector);
        auto* to_operant = element.splitter.operants_side.classifiers.emplace_back_locked(&t.op(0));
        auto* to_input = element.splitter.inputs_side.classifiers.emplace_back_locked(&t.in(0));
        to_operant->first_bank.prototypes[1] = {2.0f, 1.0f};
        to_input->first_bank.prototypes[1] = {6.0f, 1.0f};

        ai::predict(element, 0);

        // a = 0.5, w = 0: the first bank's prototype 1 with factor 0.5.
        EXPECT_TRUE(same_value(t.op(0).second_predicted.prediction_state.state,
                               r.fed ? cell_value{0.5f, 0.5f} : empty))
            << r.name;
        EXPECT_TRUE(same_value(t.in(0).second_predicted.prediction_state.state,
                               r.fed ? cell_value{1.5f, 0.5f} : empty))
            << r.name;
    }
}

TEST(LinePass, TheStepModeAndTheSettingChooseWhichElementsPredictAndWithWhoseVector) {
    // Output line 1: element 0 has the vector {1, 0, 0, 0}, elements 1 to 3 {0, 1, 0, 0}.
    // Element j's one classifier targets futureline element j of the operant cell with
    // prototype 0 = {1, 1} and prototype 1 = {2, 1}: a prediction with element 0's vector brings
    // {1, 1}, one with an element's own vector (j >= 1) {2, 1}.
    struct row {
        int32_t mode;
        bool use_first;
        int cell;       // 1, 2, 3: the predicted cell fed; 0: none
        float sums[4];  // per target j: the sum fed, 0 for none
    };
    const std::vector<row> rows = {
        {3, false, 3, {1, 0, 0, 0}}, {3, true, 3, {1, 1, 1, 1}},  {2, false, 1, {1, 2, 2, 2}},
        {2, true, 1, {1, 2, 2, 2}},  {0, false, 2, {0, 2, 2, 2}}, {0, true, 0, {0, 0, 0, 0}},
        {1, false, 0, {0, 0, 0, 0}}, {1, true, 0, {0, 0, 0, 0}},  {-1, false, 0, {0, 0, 0, 0}},
        {7, false, 0, {0, 0, 0, 0}},
    };
    for (const row& r : rows) {
        const std::string name =
            "mode " + std::to_string(r.mode) + (r.use_first ? ", first vector" : "");
        targets_fixture t;
        output_lines_fixture o;
        for (int j = 0; j < 4; ++j) {
            auto& element = o.element(1, j);
            set_vector(element, j == 0 ? std::vector<float>{1.0f} : std::vector<float>{0.0f, 1.0f});
            auto* c = element.splitter.operants_side.classifiers.emplace_back_locked(&t.op(j));
            c->first_bank.prototypes[0] = {1.0f, 1.0f};
            c->first_bank.prototypes[1] = {2.0f, 1.0f};
        }

        ai::predict_line(o.line(1), r.mode, r.use_first);

        for (int j = 0; j < 4; ++j) {
            const auto& e = t.op(j);
            const cell_value fed = r.sums[j] == 0.0f ? empty : cell_value{r.sums[j], 1.0f};
            EXPECT_TRUE(
                same_value(e.first_predicted.prediction_state.state, r.cell == 1 ? fed : empty))
                << name << ", target " << j;
            EXPECT_TRUE(
                same_value(e.second_predicted.prediction_state.state, r.cell == 2 ? fed : empty))
                << name << ", target " << j;
            EXPECT_TRUE(
                same_value(e.third_predicted.prediction_state.state, r.cell == 3 ? fed : empty))
                << name << ", target " << j;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Learning

// Three operant cells and two input cells as the net's roots hold them.
struct populations_fixture {
    pipelines::operants_root operants;
    pipelines::inputs_root inputs;

    populations_fixture() {
        linked_list::resize_indexed(operants, 3);
        linked_list::resize_indexed(inputs, 2);
    }
    ~populations_fixture() {
        linked_list::clear_counted(operants);
        linked_list::clear_counted(inputs);
    }

    pipelines::futureline_element<13>& op(int cell, int k) {
        return *operants.at(cell)->echoline_container.futurelines.at(k);
    }
    pipelines::futureline_element<1>& in(int cell, int k) {
        return *inputs.at(cell)->echoline_container.futurelines.at(k);
    }
};

TEST(Learning, EveryTargetWithAValueGetsOneClassifierAndASecondCallAddsNone) {
    populations_fixture p;
    output_lines_fixture o;
    auto& element = o.element(2, 0);
    set_vector(element, {1.0f, 0.0f, 0.5f, 0.0f});
    auto& operants_list = element.splitter.operants_side.classifiers;
    auto& inputs_list = element.splitter.inputs_side.classifiers;

    p.op(0, 2).first_predicted.value = {1.0f, 1.0f};
    p.op(1, 1).first_predicted.value = {1.0f, 1.0f};  // another line number's element
    p.op(2, 2).first_predicted.value = {2.0f, 1.0f};
    p.in(0, 2).first_predicted.value = {5.0f, FLT_MIN};  // weight FLT_MIN: no value
    p.in(1, 2).first_predicted.value = {3.0f, 1.0f};

    ai::learn_classifiers(element, 2, p.operants, p.inputs);

    ASSERT_EQ(targets_of(operants_list), (std::vector<const void*>{&p.op(0, 2), &p.op(2, 2)}));
    ASSERT_EQ(targets_of(inputs_list), (std::vector<const void*>{&p.in(1, 2)}));
    // Each new classifier learned once, against its own target: w = 0.5·a, and the first bank's
    // prototype 2 (a = 0.5, empty learning state: D = 2x, w' = 0.4) = {0.8·0.8·0.5·2x, 0.4}.
    const float expected_prototype[] = {0.64f, 1.28f};
    for (int i = 0; i < 2; ++i) {
        const auto& c = *operants_list.at(i);
        EXPECT_TRUE(same_leading_lanes(c.activation_weights, {0.5f, 0.0f, 0.25f, 0.0f})) << i;
        EXPECT_FLOAT_EQ(c.first_bank.prototypes[2].sum, expected_prototype[i]) << i;
        EXPECT_FLOAT_EQ(c.first_bank.prototypes[2].weight, 0.4f) << i;
    }
    EXPECT_FLOAT_EQ(inputs_list.at(0)->first_bank.prototypes[2].sum, 1.92f);
    // A new classifier does not claim its target.
    EXPECT_EQ(p.op(0, 2).claimed, 0);

    // The second call: the classifiers claim their targets, learn again, and none is added.
    ai::learn_classifiers(element, 2, p.operants, p.inputs);
    EXPECT_EQ(operants_list.size(), 2);
    EXPECT_EQ(inputs_list.size(), 1);
    EXPECT_TRUE(
        same_leading_lanes(operants_list.at(1)->activation_weights, {0.75f, 0.0f, 0.375f, 0.0f}));
    EXPECT_EQ(p.op(0, 2).claimed, 1);
    EXPECT_EQ(p.op(1, 2).claimed, 0);

    // A target that gains a value gets its classifier at the end of the list.
    p.op(1, 2).first_predicted.value = {1.0f, 1.0f};
    ai::learn_classifiers(element, 2, p.operants, p.inputs);
    EXPECT_EQ(targets_of(operants_list),
              (std::vector<const void*>{&p.op(0, 2), &p.op(2, 2), &p.op(1, 2)}));
    EXPECT_TRUE(
        same_leading_lanes(operants_list.at(2)->activation_weights, {0.5f, 0.0f, 0.25f, 0.0f}));
    EXPECT_EQ(inputs_list.size(), 1);
}

TEST(Learning, AnInactiveElementLearnsNothingAndANegativeZeroVectorOnlyAppends) {
    struct row {
        std::string name;
        float lane;
        int appended;
    };
    const std::vector<row> rows = {{"all +0.0", 0.0f, 0}, {"all -0.0", -0.0f, 1}};
    for (const row& r : rows) {
        populations_fixture p;
        output_lines_fixture o;
        auto& element = o.element(0, 3);
        set_vector(element, {r.lane, r.lane, r.lane, r.lane});
        p.op(1, 0).first_predicted.value = {1.0f, 1.0f};

        ai::learn_classifiers(element, 0, p.operants, p.inputs);

        auto& list = element.splitter.operants_side.classifiers;
        ASSERT_EQ(list.size(), r.appended) << r.name;
        if (r.appended > 0) {
            const auto& c = *list.at(0);
            EXPECT_EQ(c.target, &p.op(1, 0)) << r.name;
            // No activation is greater than 0: no prototype moves; w = (-0 - 0)·0.5 + 0 = +0.
            for (int k = 0; k < 4; ++k) {
                EXPECT_TRUE(same_value(c.first_bank.prototypes[k], empty)) << r.name << k;
                EXPECT_TRUE(same_value(c.second_bank.prototypes[k], empty)) << r.name << k;
            }
            EXPECT_TRUE(same_leading_lanes(c.activation_weights, {0.0f, 0.0f, 0.0f, 0.0f}))
                << r.name;
        }
        EXPECT_EQ(element.splitter.inputs_side.classifiers.size(), 0) << r.name;
    }
}

TEST(Learning, ClassifiersWithoutATargetAndCellsWithoutTheLinesElementAreSkipped) {
    populations_fixture p;
    pipelines::classifier_list<5> list;
    list.emplace_back_locked(nullptr);
    p.op(0, 1).first_predicted.value = {1.0f, 1.0f};
    p.op(2, 1).first_predicted.value = {1.0f, 1.0f};
    // Operant cell 2 loses its futureline elements.
    p.operants.at(2)->echoline_container.destroy();

    ai::learn_output_classifiers(list, padded_vector<4>({1.0f}), 1, p.operants);

    EXPECT_EQ(targets_of(list), (std::vector<const void*>{nullptr, &p.op(0, 1)}));
    EXPECT_TRUE(same_leading_lanes(list.at(0)->activation_weights, {0.0f, 0.0f, 0.0f, 0.0f}));
    linked_list::clear_counted(list);
}

TEST(Learning, AThirtyTwoPrototypeListLearnsWithItsThirtyTwoActivations) {
    populations_fixture p;
    pipelines::classifier_list<12> list;
    p.in(1, 3).first_predicted.value = {1.0f, 1.0f};
    vec<32> a = padded_vector<32>({});
    a[5] = 0.5f;

    ai::learn_output_classifiers(list, a, 3, p.inputs);
    ai::learn_output_classifiers(list, a, 3, p.inputs);

    ASSERT_EQ(targets_of(list), (std::vector<const void*>{&p.in(1, 3)}));
    EXPECT_EQ(list.at(0)->activation_weights[5], 0.375f);
    EXPECT_EQ(list.at(0)->activation_weights[4], 0.0f);
    linked_list::clear_counted(list);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Unpredicted targets

TEST(UnpredictedTargets, OnlyUnclaimedElementsWithAValueCountAndOnlyInTheStepMode) {
    struct row {
        int32_t step_mode;
        bool counts;
    };
    for (const row r : {row{ai::step_mode_step, true}, row{ai::step_mode_anneal, false},
                        row{ai::step_mode_evaluate, false}, row{ai::step_mode_none, false}}) {
        SCOPED_TRACE(r.step_mode);
        populations_fixture p;
        output_lines_fixture o;
        auto& list = o.element(1, 0).splitter.operants_side.classifiers;
        list.emplace_back_locked(&p.op(0, 1));
        list.emplace_back_locked(&p.op(0, 1));               // two classifiers share one target
        list.emplace_back_locked(nullptr);                   // claims nothing
        p.op(0, 1).first_predicted.value = {1.0f, 1.0f};     // predicted
        p.op(1, 1).first_predicted.value = {2.0f, 3.0f};     // unpredicted, with a value
        p.op(2, 1).first_predicted.value = {5.0f, FLT_MIN};  // unpredicted, no value
        p.op(2, 1).claimed = 1;  // a stale flag from another list is cleared first

        ai::count_unpredicted(list, p.operants, 1, r.step_mode);

        EXPECT_EQ(p.op(0, 1).claimed, 1);
        EXPECT_EQ(p.op(1, 1).claimed, 0);
        EXPECT_EQ(p.op(2, 1).claimed, 0);
        EXPECT_EQ(p.op(0, 2).claimed, 0);  // another line number's element is not touched
        const auto& counted = p.op(1, 1).first_predicted;
        if (r.counts) {
            // r = {0, FLT_MIN}, a = 1, b = 3: d = 3 + FLT_MIN (which rounds to 3), influence
            // 1/3, prediction {0, 3}, one contribution; the same for the second statistics.
            EXPECT_FLOAT_EQ(counted.first_l_prediction.influence_sum, 1.0f / 3.0f);
            EXPECT_EQ(counted.first_l_prediction.contribution_count, 1.0f);
            EXPECT_EQ(counted.first_l_prediction.prediction.sum, 0.0f);
            EXPECT_EQ(counted.second_l_prediction.contribution_count, 1.0f);
        } else {
            EXPECT_EQ(counted.first_l_prediction.contribution_count, 0.0f);
            EXPECT_EQ(counted.second_l_prediction.contribution_count, 0.0f);
        }
        for (const auto* untouched : {&p.op(0, 1).first_predicted, &p.op(2, 1).first_predicted}) {
            EXPECT_EQ(untouched->first_l_prediction.contribution_count, 0.0f);
            EXPECT_EQ(untouched->first_l_prediction.influence_sum, 0.0f);
        }
    }
}
