// The net's annealing entry: on the controller's net after some learning, a seeded decision
// leaves exactly what a plain run of the same evaluations, written out below, leaves (the third
// and fourth predicted cells, the class vectors, the energy-level tables, the trial values, the
// trace's columns 0 to 8, the class rings and the generator's state), so nothing of the search is
// skipped or reordered; and on the counting stand-in net, the entry runs the annealing's
// association pass before the first evaluation.
#include "net/input_annealing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "decision_snapshot.h"
#include "logging_net.h"
#include "math/float_helpers.h"
#include "math/random15.h"
#include "net/net_object.h"
#include "net/records/record_walks.h"
#include "net_fixture.h"
#include "scripted_steps.h"
#include "tests/net/cells/counting_net.h"

namespace {

using entry = ai::operant_input_energy_level_struct;
using table = ai::operant_input_energy_levels_struct;

using net_test::dead_zone;

// The controller's net as the annealer sees it, with every evaluation's energy logged in order.
using recording_net = net_test::logging_net<ai::operant_net>;

// --- the plain reference: the decision's evaluations in their order, without any structure ---

struct reference_run {
    // Every evaluation goes through this logging net, so the energies of the plain run can be
    // compared one by one, in call order, with those of the annealer.
    recording_net& net;
    // The filter of decided values; the output decision applies it to each candidate key before
    // asking the table for its estimate.
    std::function<float(float, int32_t)> callback;

    // A starting energy far above any energy met, so a loop's first trial always becomes the best
    // (best_e > e) and is always accepted (cur_e >= e gives P = 1).
    static constexpr float start = 1.8446743e19f;

    // Every random number is drawn here from the thread generator, so the plain run draws the same
    // sequence as the annealer only if it draws in the same order; one extra or missing draw
    // shifts every later value.
    float draw(float a, float b) { return random_in_range(a, b); }

    // A proposal around c: the sign of u picks the range below c (down to -0.25) or above it (up
    // to 1.25), so proposals stay within [-0.25, 1.25] and fall on either side of c with equal
    // chance.
    float move(float c) {
        const float u = draw(-1.0f, 1.0f);
        return u < 0.0f ? linear_map(u, -0.25f, c, -1.0f, 0.0f)
                        : linear_map(u, c, 1.25f, 0.0f, 1.0f);
    }

    // With collected step values the pass runs on them; without, the net's plain main step runs,
    // as in a net with no input.
    float evaluate(const entry* values, entry* target, bool flag, ai::energy_trace_table* trace) {
        return values != nullptr ? net.run_main_step_with_values(*values, target, flag, trace)
                                 : net.run_main_step(flag, trace);
    }

    // Best and acceptance of trial h at energy e.
    void judge(int32_t h, float x, float e, float& best_e, float& cur_e, float& best_x,
               float& cur_x) {
        // The best changes only on a strictly lower energy, so a tie keeps the earlier trial.
        if (best_e > e) {
            best_x = x;
            best_e = e;
        }
        // The temperature falls with the trial index: 1 at h = 0, about 0.38 at h = 24. For
        // example, at h = 0 with cur_e = 1 and e = 1.5, P = exp(-0.5), about 0.61.
        const float T = ai::exp(-(static_cast<float>(h) / 25.0f));
        // The draw is taken even when P is 1, so each trial uses exactly one acceptance draw.
        const float u = draw(0.0f, 1.0f);
        const float P = cur_e >= e ? 1.0f : ai::exp((cur_e - e) / T);
        if (P > u) {
            cur_x = x;
            cur_e = e;
        }
    }

    // The output search: `inner` marks the search run for each input trial, which starts from the
    // previous predictions and keeps no tables; the outer one starts at random values, fills
    // tables and decides the output values.
    float search(bool classify, const entry* values, entry* target, entry* baseline, bool inner,
                 ai::energy_trace_table* trace) {
        const int32_t m = net.output_count();
        std::vector<float> cur(m), best(m);
        std::vector<table> tables(static_cast<std::size_t>(m));
        // The test series runs only with a trace and at least one input: two values of input 0
        // times four output values, eight traced evaluations written to columns q + 4t + 1 (t = 1,
        // q = 2 gives 7), then input 0 and column 0 are restored.
        if (trace != nullptr && net.input_count() > 0) {
            const float xs[2] = {0.0f, 1.0f};
            const float ys[4] = {-0.28f, 0.0f, 0.28f, 1.2f};
            for (int32_t t = 0; t < 2; ++t) {
                net.set_input_trial_value(0, xs[t], false);
                for (int32_t q = 0; q < 4; ++q) {
                    for (int32_t k = 0; k < m; ++k) {
                        net.set_output_trial_value(k, ys[q]);
                    }
                    trace->column = q + 4 * t + 1;
                    evaluate(values, nullptr, true, trace);
                }
            }
            net.set_input_trial_value(0, net.input_value(0), false);
            trace->column = 0;
        }
        for (int32_t k = 0; k < m; ++k) {
            cur[k] = inner ? net.previous_output_prediction(k) : draw(-0.25f, 1.25f);
        }
        for (int32_t k = 0; k < m; ++k) {
            net.set_output_trial_value(k, cur[k]);
            best[k] = cur[k];
        }
        // The start evaluation, which also writes the baseline values when one is asked for.
        const float e0 = evaluate(values, baseline, inner, nullptr);
        // An inner search whose start energy is zero or below skips the per-output trials.
        if (!(inner && 0.0f >= e0)) {
            for (int32_t o = 0; o < m; ++o) {
                float best_e = start, cur_e = start;
                for (int32_t v = 0; v < 25; ++v) {
                    const float x = v == 0 ? cur[o] : move(cur[o]);
                    net.set_output_trial_value(o, x);
                    const float e = evaluate(values, nullptr, inner, nullptr);
                    if (!inner) {
                        tables[o].set_level_count(v + 1);
                        tables[o].levels.at(v)->key = x;
                        tables[o].levels.at(v)->level = e;
                    }
                    judge(v, x, e, best_e, cur_e, best[o], cur[o]);
                }
                tables[o].lowest_level = best_e;
                tables[o].best_key = best[o];
                // Each output returns to its previous prediction before the next output's trials.
                net.set_output_trial_value(o, net.previous_output_prediction(o));
            }
        }
        float result = -1.0f;
        // The evaluation at the best values runs only with a target, a trace or in an inner
        // search; an untraced outer search has none.
        if (target != nullptr || trace != nullptr || inner) {
            for (int32_t k = 0; k < m; ++k) {
                net.set_output_trial_value(k, best[k]);
            }
            result = evaluate(values, target, inner, trace);
        }
        // The outer search decides the outputs from the tables alone: it moves each table into the
        // output's record and anneals over filtered keys against the table's estimate, with no
        // evaluation.
        if (!inner) {
            if (target != nullptr || trace != nullptr) {
                for (int32_t k = 0; k < m; ++k) {
                    net.set_output_trial_value(k, net.previous_output_prediction(k));
                }
            }
            std::vector<float> centre(m, 0.0f), chosen(m, 0.0f), estimate(m, 0.0f);
            float lowest = start;
            for (int32_t o = 0; o < m; ++o) {
                table& t = *net.output_record(o);
                const float g = net.previous_output_prediction(o);
                const entry* h = tables[o].nearest_key_in_table(g);
                // How far the level at the key nearest the previous prediction lies above the
                // lowest level; 0 when no key is found.
                tables[o].current_level = h != nullptr ? h->level - tables[o].lowest_level : 0.0f;
                tables[o].make_relative();
                t.move_from(tables[o]);
                // An output below 0.003 keeps estimate 0 and chosen 0, so it is set to 0 below
                // either way.
                if (0.003f > t.current_level) {
                    continue;
                }
                float j = start, cur_est = start;
                for (int32_t c = 0; c < 25; ++c) {
                    float k;
                    if (c == 0) {
                        k = draw(-0.25f, 1.25f);
                        centre[o] = chosen[o] = k;
                    } else {
                        k = move(centre[o]);
                    }
                    const float mm = t.min_level_estimate(callback(k, o), g);
                    // Equal estimates keep the smaller key.
                    if (mm < j) {
                        chosen[o] = k;
                        j = mm;
                    } else if (mm == j && chosen[o] > k) {
                        chosen[o] = k;
                    }
                    const float T = ai::exp(-(static_cast<float>(c) / 25.0f));
                    const float u = draw(0.0f, 1.0f);
                    const float P = cur_est >= mm ? 1.0f : ai::exp((cur_est - mm) / T);
                    if (P > u) {
                        centre[o] = k;
                        cur_est = mm;
                    }
                }
                net.set_output_trial_value(o, g);
                estimate[o] = j;
                lowest = lowest < j ? lowest : j;
            }
            for (int32_t k = 0; k < m; ++k) {
                // Only outputs whose estimate equals the lowest take their chosen key; every other
                // output is set to 0.
                net.set_output_trial_value(k, estimate[k] > lowest ? 0.0f : chosen[k]);
            }
        }
        // The closing evaluation runs in every search, at whatever trial values are set now.
        result = evaluate(values, nullptr, inner, nullptr);
        for (table& t : tables) {
            t.release();
        }
        // Only the search of a net with no input asks for the classify pass here.
        if (classify) {
            net.classify_pass();
        }
        return result;
    }

    void sweep(ai::energy_trace_table* trace, bool last) {
        const int32_t n = net.input_count();
        std::vector<float> cur(n), best(n);
        entry values;
        net.collect_step_values(values);
        // The total that the input tables' current levels are scaled to below.
        const float d = net.total_operant_difference();
        std::vector<table> tables(static_cast<std::size_t>(n));
        for (int32_t i = 0; i < n; ++i) {
            cur[i] = best[i] = net.input_value(i);
            net.set_input_trial_value(i, cur[i], false);
        }
        // One inner search at the start values runs before the trials; the entry test counts it as
        // the 1 in 1 + 25.
        search(false, &values, nullptr, nullptr, true, nullptr);
        for (int32_t e = 0; e < n; ++e) {
            entry baseline;
            table& t = tables[e];
            // Each level holds one value per input and per operant.
            t.set_values_per_level(net.input_count() + net.operant_count());
            t.set_level_count(25);
            float best_e = start, cur_e = start;
            for (int32_t h = 0; h < 25; ++h) {
                const float x = h == 0 ? cur[e] : move(cur[e]);
                net.set_input_trial_value(e, x, false);
                entry& level = *t.levels.at(h);
                level.key = x;
                // The first trial's inner search also fills the baseline; each level's energy is
                // the sum of its values, taken before the baseline is subtracted from those
                // values.
                search(false, &values, &level, h == 0 ? &baseline : nullptr, true, nullptr);
                level.level = level.value_sum();
                level.subtract_values(baseline);
                judge(h, x, level.level, best_e, cur_e, best[e], cur[e]);
            }
            t.lowest_level = best_e;
            t.best_key = best[e];
            baseline.release();
            // The input goes back to its own value before the next input's trials, though its best
            // value stays in cur.
            net.set_input_trial_value(e, net.input_value(e), false);
            cur[e] = best[e];
        }
        float s = 0.0f;
        for (int32_t f = 0; f < n; ++f) {
            const entry* h = tables[f].nearest_key_in_table(net.input_value(f));
            tables[f].current_level = h != nullptr ? h->level - tables[f].lowest_level : 0.0f;
            s = s + tables[f].current_level;
            tables[f].make_relative();
            net.input_record(f)->move_from(tables[f]);
        }
        // The tables are scaled by d / s only when their current levels sum above zero; for
        // example d = 2 and s = 0.5 scale them by 4.
        if (s > 0.0f) {
            for (int32_t f = 0; f < n; ++f) {
                net.input_record(f)->scale(d / s);
            }
        }
        values.release();
        // Only the last sweep runs the outer search, with fresh step values and the trace, and
        // then the classify pass.
        if (last) {
            entry fresh;
            net.collect_step_values(fresh);
            search(false, &fresh, nullptr, nullptr, false, trace);
            fresh.release();
            net.classify_pass();
        }
        for (table& t : tables) {
            t.release();
        }
    }

    // The association pass comes first; a net with no input gets one outer search that classifies,
    // any other net four sweeps with the last one finishing.
    void run(ai::energy_trace_table* trace) {
        net.select_assoc_pass(ai::step_mode_anneal, false);
        if (net.input_count() == 0) {
            search(true, nullptr, nullptr, nullptr, false, trace);
            return;
        }
        for (int32_t i = 0; i < 4; ++i) {
            sweep(trace, i == 3);
        }
    }
};

using net_test::snapshot;
using net_test::take_snapshot;

class InputAnnealing : public net_test::NetFixture {
  protected:
    // The controller's net after `learned` scripted steps, at the decision of the next step:
    // the step's pass, the update step and the update-output-lines pass have run.
    void prepare(int32_t learned) {
        // The old net is dropped before the scripted steps build the next one.
        net.reset();
        net = net_script::net_at_decision(learned, 97);
    }

    void TearDown() override {
        net_instance = nullptr;
        NetFixture::TearDown();
    }
};

TEST_F(InputAnnealing, SeededDecisionMatchesAPlainRunOfTheSameEvaluations) {
    for (const int32_t learned : {30, 400}) {
        SCOPED_TRACE(learned);
        // The net's own entry.
        ai::energy_trace_table trace;
        // Column 3 is set before the decision so that the entry's resetting it to 0 shows.
        trace.column = 3;
        prepare(learned);
        // The three runs each start from a freshly prepared net with the same seed, so their
        // snapshots must match byte for byte.
        net->anneal_inputs(&trace, dead_zone);
        const snapshot entered = take_snapshot(trace);
        EXPECT_EQ(net->input_record(0)->levels.size(), 25);
        EXPECT_EQ(net->output_record(0)->levels.size(), 25);
        ASSERT_EQ(trace.rows.size(), 4u);  // a row per cell: the operant and three inputs
        EXPECT_EQ(trace.rows[0].columns.size(), 9u);
        EXPECT_EQ(trace.column, 0);

        // The annealing on the same net with every evaluation logged.
        ai::energy_trace_table logged_trace;
        logged_trace.column = 3;
        prepare(learned);
        recording_net annealed{*net, {}};
        ai::anneal_inputs(annealed, &logged_trace, dead_zone);
        const snapshot logged = take_snapshot(logged_trace);

        // The plain run.
        ai::energy_trace_table plain_trace;
        plain_trace.column = 3;
        prepare(learned);
        recording_net plain{*net, {}};
        reference_run{plain, dead_zone}.run(&plain_trace);
        const snapshot reference = take_snapshot(plain_trace);

        // With three inputs and one output, each sweep runs 1 + 3 × 25 inner searches of 28
        // evaluations (start, 25 trials, best, closing), 8512 over four sweeps, and the final
        // search adds 36 (8 test series, start, 25 trials, best, closing): 8548.
        ASSERT_EQ(annealed.energies.size(), 8548u);
        ASSERT_EQ(plain.energies.size(), 8548u);
        EXPECT_TRUE(
            std::memcmp(annealed.energies.data(), plain.energies.data(), 8548 * sizeof(float)) == 0)
            << "the evaluations' energies differ";
        // Each section is compared on its own, so a failure names the section that differs.
        ASSERT_EQ(reference.size(), entered.size());
        for (const auto& [name, bytes] : reference) {
            EXPECT_TRUE(logged.at(name) == bytes) << name << " differ";
            EXPECT_TRUE(entered.at(name) == bytes) << name << " differ from the entry's";
        }
    }
}

TEST(InputAnnealingEntry, RunsTheAnnealingsAssociationPassBeforeTheFirstEvaluation) {
    annealer_test::counting_net net(1, 1, 1);
    net.input_values = {0.3f};
    net.input_trials = {0.3f};
    net.output_predictions = {0.6f};
    std::size_t passes_at_first_evaluation = 99;
    // 99 marks that no evaluation has run yet, so only the first evaluation records the number of
    // association passes.
    net.cell_energy = [&passes_at_first_evaluation](const annealer_test::counting_net& n, int32_t) {
        if (passes_at_first_evaluation == 99) {
            passes_at_first_evaluation = n.assoc_passes.size();
        }
        return 1.0f;
    };
    seed_random15(6);
    ai::anneal_inputs(net, nullptr, dead_zone);
    EXPECT_EQ(net.assoc_passes,
              (std::vector<std::pair<int32_t, bool>>{{ai::step_mode_anneal, false}}));
    EXPECT_EQ(passes_at_first_evaluation, 1u);
    // Four sweeps of 1 + 25 inner searches of 28 evaluations, and the final search without a
    // trace: its start, 25 trials and its closing evaluation.
    EXPECT_EQ(net.evaluations.size(), 4u * (1 + 25) * 28 + 27);
    // Inner searches never classify, so the last sweep's pass is the only one.
    EXPECT_EQ(net.classify_passes.size(), 1u);
}

}  // namespace
