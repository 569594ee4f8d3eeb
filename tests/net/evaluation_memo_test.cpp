// The decision's evaluation memo: on the controller's net after some learning, decisions run with
// the memo, with the memo checked against the plain pass, and without it return the same energy
// from every evaluation in call order and leave the same bits (cells, tables, trace, class
// histories, the generator's next draw); an evaluation that the memo answers entirely puts back
// the third and fourth predicted cells and the target's values that the plain pass leaves; and
// the verify check throws when a kept part no longer matches the plain pass.
#include "net/evaluation_memo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "decision_snapshot.h"
#include "logging_net.h"
#include "math/random15.h"
#include "net/input_annealing.h"
#include "net/net_object.h"
#include "net/records/record_walks.h"
#include "net_fixture.h"
#include "scripted_steps.h"

// The decision of the net that the controller runs goes through the memo.
static_assert(ai::net_on_global_roots<ai::operant_net>);

namespace {

using entry = ai::operant_input_energy_level_struct;
using table = ai::operant_input_energy_levels_struct;

using net_test::dead_zone;

// What a run of decisions gave: every evaluation's energy in call order, what the last decision
// left, and whether the last evaluation of the last decision came from the memo entirely.
struct decisions {
    std::vector<float> energies;
    net_test::snapshot left;
    bool last_evaluation_kept = false;
};

class EvaluationMemo : public net_test::NetFixture {
  protected:
    void TearDown() override {
        net_instance = nullptr;
        NetFixture::TearDown();
    }

    // The controller's net after `learned` scripted steps, at the decision of the next step,
    // with the thread generator seeded for the decision.
    void prepare(int32_t learned, uint32_t seed) {
        net.reset();
        net = net_script::net_at_decision(learned, seed);
    }

    // One decision as anneal_inputs runs it, on the net as the annealer sees it.
    template <class Net>
    void decide(Net& annealed, ai::energy_trace_table* trace) {
        net->select_assoc_pass(ai::step_mode_anneal, false);
        ai::input_annealer<Net> annealer(&annealed);
        annealer.run(trace, dead_zone);
    }

    // Two decisions of consecutive steps (the second starts from the tables the first left)
    // after `learned` steps, with the memo in the given mode: the first with the controller's
    // trace, the second without one, so that its last evaluation (the outputs at the decided
    // values) follows the last output trial instead of a traced evaluation.
    decisions run(int32_t learned, uint32_t seed, ai::evaluation_memo_mode mode) {
        prepare(learned, seed);
        ai::energy_trace_table trace;
        trace.column = 3;
        decisions result;
        for (int32_t d = 0; d < 2; ++d) {
            if (d == 1) {
                net->advance_step();
                net_script::step_to_decision(*net);
            }
            ai::energy_trace_table* traced = d == 0 ? &trace : nullptr;
            if (mode == ai::evaluation_memo_mode::off) {
                net_test::logging_net<ai::operant_net> logged{*net, {}};
                decide(logged, traced);
                result.energies.insert(result.energies.end(), logged.energies.begin(),
                                       logged.energies.end());
            } else {
                ai::memoized_net<ai::operant_net> memoized(
                    *net, mode == ai::evaluation_memo_mode::verify);
                net_test::logging_net<ai::memoized_net<ai::operant_net>> logged{memoized, {}};
                decide(logged, traced);
                result.energies.insert(result.energies.end(), logged.energies.begin(),
                                       logged.energies.end());
                result.last_evaluation_kept = memoized.memo().tally().last_evaluation_kept;
            }
        }
        result.left = net_test::take_snapshot(trace);
        return result;
    }

    // Input k's trial value and output 0's.
    void set_trials(float input_trial, float output_trial) {
        for (int32_t k = 0; k < 3; ++k) {
            net->set_input_trial_value(k, input_trial, false);
        }
        net->set_output_trial_value(0, output_trial);
    }

    // The third and fourth predicted cells of every operant and input, as bytes.
    static std::vector<uint8_t> predicted_cells() {
        std::vector<uint8_t> bytes;
        net_test::add_predicted_cells(bytes, *operants_pipeline);
        net_test::add_predicted_cells(bytes, *inputs_pipeline);
        return bytes;
    }

    static std::vector<float> values_of(const entry& e) {
        std::vector<float> values;
        for (int32_t v = 0; v < e.values.size(); ++v) {
            values.push_back(e.values.at_uncached(v)->value);
        }
        return values;
    }
};

TEST_F(EvaluationMemo, DecisionsWithAndWithoutTheMemoLeaveTheSameBits) {
    for (const int32_t learned : {10, 1000}) {
        for (const uint32_t seed : {97u, 5u}) {
            SCOPED_TRACE(testing::Message() << learned << " steps learned, seed " << seed);
            const decisions plain = run(learned, seed, ai::evaluation_memo_mode::off);
            const decisions kept = run(learned, seed, ai::evaluation_memo_mode::on);
            const decisions verified = run(learned, seed, ai::evaluation_memo_mode::verify);

            // The untraced decision has no test series and no evaluation at the best values.
            ASSERT_EQ(plain.energies.size(), 8548u + 8548u - 9u);
            for (const decisions* memoized : {&kept, &verified}) {
                ASSERT_EQ(memoized->energies.size(), plain.energies.size());
                EXPECT_TRUE(std::memcmp(memoized->energies.data(), plain.energies.data(),
                                        plain.energies.size() * sizeof(float)) == 0)
                    << "the evaluations' energies differ";
                ASSERT_EQ(memoized->left.size(), plain.left.size());
                for (const auto& [name, bytes] : plain.left) {
                    EXPECT_TRUE(memoized->left.at(name) == bytes) << name << " differ";
                }
            }
            // The decisions' last evaluation comes from the memo entirely, so the fourth cells
            // compared above are the ones that the memo put back.
            EXPECT_TRUE(kept.last_evaluation_kept);
        }
    }
}

TEST_F(EvaluationMemo, AKeptEvaluationLeavesWhatThePlainPassLeaves) {
    prepare(200, 97);
    net->select_assoc_pass(ai::step_mode_anneal, false);
    entry values;
    net->collect_step_values(values);

    // The plain evaluation of configuration A, with a target, then one of B.
    set_trials(0.9f, 0.6f);
    entry plain_target;
    const float plain = net->run_main_step_with_values(values, &plain_target, true, nullptr);
    const std::vector<uint8_t> plain_cells = predicted_cells();

    // The memo meets A, then B, then A again: the last one entirely from what it kept.
    ai::evaluation_memo memo(ai::global_net_roots(), false);
    memo.evaluate(&values, nullptr, true, nullptr);
    set_trials(0.1f, -0.2f);
    memo.evaluate(&values, nullptr, true, nullptr);
    ASSERT_NE(predicted_cells(), plain_cells) << "B must leave other cells than A";
    set_trials(0.9f, 0.6f);
    entry kept_target;
    const float kept = memo.evaluate(&values, &kept_target, true, nullptr);

    EXPECT_TRUE(memo.tally().last_evaluation_kept);
    EXPECT_EQ(net_test::bits(kept), net_test::bits(plain));
    EXPECT_EQ(values_of(kept_target), values_of(plain_target));
    EXPECT_EQ(predicted_cells(), plain_cells) << "the third and fourth predicted cells differ";

    // An evaluation with a trace bypasses the memo and writes its rows.
    ai::energy_trace_table trace;
    EXPECT_EQ(net_test::bits(memo.evaluate(&values, nullptr, true, &trace)), net_test::bits(plain));
    EXPECT_EQ(trace.rows.size(), 4u);
    EXPECT_EQ(memo.tally().plain, 1);

    values.release();
    plain_target.release();
    kept_target.release();
}

TEST_F(EvaluationMemo, TheVerifyCheckThrowsWhenAKeptPartNoLongerHolds) {
    prepare(200, 97);
    net->select_assoc_pass(ai::step_mode_anneal, false);
    set_trials(0.9f, 0.6f);

    ai::evaluation_memo memo(ai::global_net_roots(), true);
    memo.evaluate(nullptr, nullptr, false, nullptr);
    // Known configurations pass the check.
    EXPECT_NO_THROW(memo.evaluate(nullptr, nullptr, false, nullptr));

    // The memo takes the second predicted cells as fixed for the decision: moving one behind
    // its back makes its kept third cells wrong, which the check finds.
    auto& element = *operant(0).echoline_container.futurelines.at(0);
    element.second_predicted.prediction_state.state.sum += 1.0f;
    EXPECT_THROW(memo.evaluate(nullptr, nullptr, false, nullptr), std::logic_error);
}

// Nets of other shapes than the controller's, fresh: with no input (one output search, no
// sweep), without an operant, and with two outputs.
TEST_F(EvaluationMemo, DecisionsOfOtherShapesWithAndWithoutTheMemoAgree) {
    struct shape {
        int32_t inputs;
        int32_t outputs;
        bool operant;
    };
    for (const shape s : {shape{0, 1, true}, shape{2, 1, false}, shape{3, 2, true}}) {
        SCOPED_TRACE(testing::Message() << s.inputs << " inputs, " << s.outputs << " outputs");
        std::vector<net_test::snapshot> left;
        for (const auto mode : {ai::evaluation_memo_mode::off, ai::evaluation_memo_mode::verify}) {
            build(s.inputs, s.outputs, s.operant);
            net_instance = net.get();
            seed_random15(11);
            ai::evaluation_memo_setting = mode;
            ai::energy_trace_table trace;
            EXPECT_NO_THROW(net->anneal_inputs(&trace, dead_zone));
            ai::evaluation_memo_setting = ai::evaluation_memo_mode::on;
            left.push_back(net_test::take_snapshot(trace));
        }
        for (const auto& [name, bytes] : left[0]) {
            EXPECT_TRUE(left[1].at(name) == bytes) << name << " differ";
        }
    }
}

}  // namespace
