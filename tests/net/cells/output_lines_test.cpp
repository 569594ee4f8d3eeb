// The output lines: the line mode that chooses where their class vectors come from, the step that
// refills them and lets their classifiers predict in the step's own mode, and the accounting of
// the targets that an active element leaves out.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "cell_populations.h"
#include "net/cells/input_classifiers.h"
#include "net/cells/output_lines.h"
#include "net/records/element_records.h"

namespace {

using ai::cell_value;
using ai::outputcells_state_t;
using cells_test::add_classifier;
using cells_test::empty;
using cells_test::populations;
using cells_test::same_lanes;
using cells_test::same_value;
using cells_test::set_lanes;

// The echoline structure of an output cell's (P = 3) or an input cell's (P = 2) classifier, as
// its cell's init built it, given a recognisable vector in every element of the two sources:
// lane 0 of element j of class-vector line k is 10·k + j + 1, lane 0 of element j of the operant
// line 100 + j; every element of the output lines starts at 0.5 in lane 1.
enum class source { none, class_vector_lines, operant_line };

template <int P>
struct sourced_structure {
    static constexpr int lanes = P == 3 ? 4 : 8;

    pipelines::echoline_structure<P>& s;

    explicit sourced_structure(pipelines::echoline_structure<P>& on) : s(on) {
        for (int k = 0; k < 4; ++k) {
            for (int j = 0; j < 4; ++j) {
                set_lanes(s.lines.output_lines[k].at(j)->value,
                          {static_cast<float>(10 * k + j + 1)});
            }
        }
        for (int j = 0; j < 4; ++j) {
            set_lanes(s.lines.operant_output_line.at(j)->value, {static_cast<float>(100 + j)});
        }
        refill_output_lines();
    }

    void refill_output_lines() {
        for (auto& line : s.lines.operant_lines.data) {
            linked_list::for_each_element(line, [](auto& e) { set_lanes(e.value, {0.0f, 0.5f}); });
        }
    }

    // Every element of every output line holds what the source gave it.
    testing::AssertionResult output_lines_hold(source from) {
        for (int k = 0; k < 4; ++k) {
            for (int j = 0; j < 4; ++j) {
                const auto& v = s.lines.operant_lines[k].at(j)->value;
                testing::AssertionResult r =
                    from == source::none ? same_lanes(v, {0.0f, 0.5f})
                    : from == source::class_vector_lines
                        ? same_lanes(v, {static_cast<float>(10 * k + j + 1)})
                        : same_lanes(v, {static_cast<float>(100 + j)});
                if (!r) {
                    return r << " (output line " << k << ", element " << j << ")";
                }
            }
        }
        return testing::AssertionSuccess();
    }

    // The ring, the class-vector lines and the operant line, as raw bits.
    std::vector<uint32_t> source_bits() {
        std::vector<uint32_t> all = cells_test::vector_bits(s);
        all.resize(all.size() - static_cast<size_t>(16 * lanes));  // the output lines come last
        return all;
    }
};

TEST(LineMode, ASwitchCopiesFromItsSourceAndASwitchToTheModeAlreadySetCopiesNothing) {
    struct row {
        std::string name;
        outputcells_state_t from;
        int32_t to;
        source copied;
    };
    const outputcells_state_t initial = outputcells_state_t::initial;
    const outputcells_state_t one = outputcells_state_t::from_output_lines;
    const outputcells_state_t two = outputcells_state_t::from_operant_output_line;
    const std::vector<row> rows = {
        {"0 to 1", initial, 1, source::class_vector_lines},
        {"0 to 2", initial, 2, source::operant_line},
        {"2 to 1", two, 1, source::class_vector_lines},
        {"1 to 2", one, 2, source::operant_line},
        {"1 again", one, 1, source::none},
        {"2 again", two, 2, source::none},
        {"1 to 0", one, 0, source::none},
        {"2 to another value", two, 7, source::none},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        populations p(0, 0, 1);
        sourced_structure<3> f(p.output(0).input_classifier.echolines);
        f.s.lines.outputcells_state = r.from;
        // An association line of an output-line element, which no switch touches.
        auto& list = f.s.lines.operant_lines[2].at(1)->splitter.operants_side.classifiers;
        list.emplace_back_locked(nullptr);
        const std::vector<uint32_t> sources = f.source_bits();

        ai::set_line_mode(f.s, static_cast<outputcells_state_t>(r.to));

        EXPECT_EQ(static_cast<int32_t>(f.s.lines.outputcells_state), r.to);
        EXPECT_TRUE(f.output_lines_hold(r.copied));
        EXPECT_EQ(f.source_bits(), sources);
        EXPECT_EQ(list.size(), 1);
    }
}

TEST(OutputLineStep, AFreshStructureCopiesOnceAndAgainOnlyAfterTheAdvance) {
    populations p(1, 1, 1);
    sourced_structure<3> f(p.output(0).input_classifier.echolines);
    ASSERT_EQ(f.s.lines.outputcells_state, outputcells_state_t::initial);

    ai::step(f.s.lines, p.operants, p.inputs);
    EXPECT_EQ(f.s.lines.outputcells_state, outputcells_state_t::from_output_lines);
    EXPECT_TRUE(f.output_lines_hold(source::class_vector_lines));

    // A second step in a row copies nothing.
    f.refill_output_lines();
    ai::step(f.s.lines, p.operants, p.inputs);
    EXPECT_TRUE(f.output_lines_hold(source::none));

    // The end-of-step advance sets the mode back to 0: the next step copies again.
    f.s.advance();
    ai::step(f.s.lines, p.operants, p.inputs);
    EXPECT_TRUE(f.output_lines_hold(source::class_vector_lines));
}

TEST(OutputLineStep, AnInputCellsLinesChangeOnlyInTheModeAndTheOutputLinesVectors) {
    // The 8-lane step and both updates of an input cell's output lines.
    struct row {
        std::string name;
        void (*run)(pipelines::input_classifier<2>&);
        outputcells_state_t mode;
        source copied;
    };
    const std::vector<row> rows = {
        {"step", [](pipelines::input_classifier<2>& c) { ai::step(c.echolines.lines); },
         outputcells_state_t::from_output_lines, source::class_vector_lines},
        {"update, step form",
         [](pipelines::input_classifier<2>& c) {
             ai::update_output_lines(ai::output_lines_step_form, c);
         },
         outputcells_state_t::from_output_lines, source::class_vector_lines},
        {"update, pass form",
         [](pipelines::input_classifier<2>& c) {
             ai::update_output_lines(ai::output_lines_pass_form, c);
         },
         outputcells_state_t::from_operant_output_line, source::operant_line},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        populations p(0, 1, 0);
        auto& classifier = p.input(0).input_classifier();
        sourced_structure<2> f(classifier.echolines);
        f.s.ring.write_position = 5;
        set_lanes(classifier.class_mask, {0.0f, 0.0f, 0.0f, 1.0f});
        const std::vector<uint32_t> sources = f.source_bits();

        r.run(classifier);

        EXPECT_EQ(f.s.lines.outputcells_state, r.mode);
        EXPECT_TRUE(f.output_lines_hold(r.copied));
        EXPECT_EQ(f.source_bits(), sources);
        EXPECT_EQ(f.s.ring.write_position, 5);
        EXPECT_TRUE(same_lanes(classifier.class_mask, {0.0f, 0.0f, 0.0f, 1.0f}));
    }
}

// The class vector of element j of class-vector line k of an output cell, which the step copies
// into output line k.
void set_source(populations& p, int k, int j, std::initializer_list<float> lanes) {
    set_lanes(p.output(0).input_classifier.echolines.lines.output_lines[k].at(j)->value, lanes);
}

// Element j of output line k of the output cell.
pipelines::operant_line_cell<3>& element(populations& p, int k, int j) {
    return *p.output(0).input_classifier.echolines.lines.operant_lines[k].at(j);
}

TEST(OutputLineStep, AnActiveElementPredictsItsTargetsAndCountsTheOthersWithAValueOnce) {
    // Output line 2: element 0 active with {0, 0.5, 0, 0}, its operants list one classifier for
    // element 2 of operant cell A (0); element 1 inactive, with a classifier for operant cell B
    // (1). Elements 2 of A, B and input cell 0 have values, C's (2) and input cell 1's have none.
    populations p(3, 2, 1);
    set_source(p, 2, 0, {0.0f, 0.5f, 0.0f, 0.0f});
    add_classifier(element(p, 2, 0).splitter.operants_side.classifiers, &p.op(0, 2));
    add_classifier(element(p, 2, 1).splitter.operants_side.classifiers, &p.op(1, 2));
    p.op(0, 2).first_predicted.value = {1.0f, 1.0f};
    p.op(1, 2).first_predicted.value = {3.0f, 1.0f};
    p.in(0, 2).first_predicted.value = {2.0f, 1.0f};
    p.op(0, 1).first_predicted.value = {1.0f, 1.0f};  // another line's element: never counted

    ai::step(p.output(0).input_classifier.echolines.lines, p.operants, p.inputs);

    // A: prototype 1 alone, a = 0.5: {2·0.5·0.5, 0.5} into the first cell; one l-prediction
    // contribution per statistics, against b = 1: d = 0.5 + 1, influence 0.25 / 1.5. No
    // unpredicted contribution on top.
    const auto& a = p.op(0, 2).first_predicted;
    EXPECT_TRUE(same_value(a.prediction_state.state, {0.5f, 0.5f}));
    EXPECT_FLOAT_EQ(a.first_l_prediction.influence_sum, 0.25f / 1.5f);
    EXPECT_EQ(a.first_l_prediction.contribution_count, 1.0f);
    EXPECT_EQ(a.second_l_prediction.contribution_count, 1.0f);
    EXPECT_TRUE(same_value(p.op(0, 2).second_predicted.prediction_state.state, empty));
    EXPECT_TRUE(same_value(p.op(0, 2).third_predicted.prediction_state.state, empty));

    // B: no prediction (its classifier's element is inactive), one unpredicted contribution per
    // statistics: the empty prototype with a = 1 against b = 1, influence 1 / (1 + FLT_MIN) = 1.
    const auto& b = p.op(1, 2).first_predicted;
    EXPECT_TRUE(same_value(b.prediction_state.state, empty));
    EXPECT_EQ(b.first_l_prediction.influence_sum, 1.0f);
    EXPECT_EQ(b.first_l_prediction.contribution_count, 1.0f);
    EXPECT_EQ(b.second_l_prediction.contribution_count, 1.0f);
    // Input cell 0: the element's empty inputs list leaves it out.
    EXPECT_EQ(p.in(0, 2).first_predicted.first_l_prediction.contribution_count, 1.0f);
    // Without a value, or on another line: not counted.
    EXPECT_EQ(p.op(2, 2).first_predicted.first_l_prediction.contribution_count, 0.0f);
    EXPECT_EQ(p.in(1, 2).first_predicted.first_l_prediction.contribution_count, 0.0f);
    EXPECT_EQ(p.op(0, 1).first_predicted.first_l_prediction.contribution_count, 0.0f);
}

TEST(OutputLineStep, EveryActiveElementOfALineRunsItsOwnAccounting) {
    // Output line 1: element 0 {0, 0.5, 0, 0} predicts operant cell A (0); element 1, all -0.0,
    // is active without a positive activation and holds a classifier for C (2). B (1) is the
    // target of neither. All three elements 1 have values.
    populations p(3, 0, 1);
    set_source(p, 1, 0, {0.0f, 0.5f, 0.0f, 0.0f});
    set_source(p, 1, 1, {-0.0f, -0.0f, -0.0f, -0.0f});
    add_classifier(element(p, 1, 0).splitter.operants_side.classifiers, &p.op(0, 1));
    add_classifier(element(p, 1, 1).splitter.operants_side.classifiers, &p.op(2, 1));
    for (int cell = 0; cell < 3; ++cell) {
        p.op(cell, 1).first_predicted.value = {1.0f, 1.0f};
    }

    ai::step(p.output(0).input_classifier.echolines.lines, p.operants, p.inputs);

    struct expected {
        float contributions;  // per l-prediction statistics
        float influence;      // of the first statistics
        bool predicted;       // its prediction state fed
    };
    // A: its prediction (0.25 / 1.5) and element 1's unpredicted count (1). B: counted by both
    // elements. C: counted by element 0; element 1's classifier adds nothing, no activation being
    // greater than 0.
    const expected want[3] = {
        {2.0f, 0.25f / 1.5f + 1.0f, true}, {2.0f, 2.0f, false}, {1.0f, 1.0f, false}};
    for (int cell = 0; cell < 3; ++cell) {
        SCOPED_TRACE(cell);
        const auto& c = p.op(cell, 1).first_predicted;
        EXPECT_EQ(c.first_l_prediction.contribution_count, want[cell].contributions);
        EXPECT_EQ(c.second_l_prediction.contribution_count, want[cell].contributions);
        EXPECT_FLOAT_EQ(c.first_l_prediction.influence_sum, want[cell].influence);
        EXPECT_TRUE(same_value(c.prediction_state.state,
                               want[cell].predicted ? cell_value{0.5f, 0.5f} : empty));
    }
}

}  // namespace
