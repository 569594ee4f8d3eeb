// The input annealer on a counting stand-in net with energies in closed form: the exact number
// and order of evaluations of a decision (sweeps, inner searches, the test series, the final
// search), what the tables of the inputs and outputs end with, the decision's rules (small
// excess, lowest estimates, ties to the smaller candidate, the dead zone), the early stop of an
// inner search, NaN energies, the random moves and the acceptance rule, and a hundred decisions
// that leave no block behind.
#include "net/cells/input_annealer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "counting_net.h"
#include "math/float_helpers.h"
#include "math/random15.h"
#include "net/cells/input_annealer_definitions.h"
#include "runtime/memory_manager.h"
#include "tests/math/float_bits.h"

namespace {

using annealer_test::counting_net;
using annealer_test::entry;
using annealer_test::evaluation_record;
using annealer_test::scripted_random;
using annealer_test::table;
using math_test::same_float;

using math_test::nan;

// The controller's dead-zone answer.
float dead_zone(float x, int32_t) {
    return (x < -0.25f || x > 0.25f) ? x : 0.0f;
}

// The annealer of the tests, on the thread's generator.
using annealer = ai::input_annealer<counting_net>;

std::vector<float> keys_of(const table& t) {
    std::vector<float> keys;
    for (int32_t i = 0; i < t.levels.size(); ++i) {
        keys.push_back(t.levels.at_uncached(i)->key);
    }
    return keys;
}

std::vector<float> levels_of(const table& t) {
    std::vector<float> levels;
    for (int32_t i = 0; i < t.levels.size(); ++i) {
        levels.push_back(t.levels.at_uncached(i)->level);
    }
    return levels;
}

std::vector<float> values_of_uncached(const entry& e) {
    std::vector<float> values;
    for (int32_t i = 0; i < e.values.size(); ++i) {
        values.push_back(e.values.at_uncached(i)->value);
    }
    return values;
}

// The controller's net in miniature: 3 inputs at 0.2, 0.5, 0.9, 1 output predicted at 0.4, 1
// operant whose difference is -0.7.
void shape_like_the_controller(counting_net& net) {
    net.input_values = {0.2f, 0.5f, 0.9f};
    net.input_trials = net.input_values;
    net.output_predictions = {0.4f};
    net.operant_differences = {-0.7f};
}

// Energy: the operant 1 + 10 (y − 0.6)², input i 2 (x_i − 0.5)²; never below 1, so no inner
// search stops early.
float bowl_energy(const counting_net& net, int32_t k) {
    if (k == 0) {
        const float d = net.output_trials[0] - 0.6f;
        return 1.0f + 10.0f * d * d;
    }
    const float d = net.input_trials[k - 1] - 0.5f;
    return 2.0f * d * d;
}

// Where the evaluations of a decision on 3 inputs and 1 output lie: a sweep is 76 searches of 28
// evaluations (its opening search, then 25 trials per input); the final search follows the
// fourth sweep with the test series (8), its start (1), the output's 25 trials, its evaluation at
// the best values and its closing evaluation.
constexpr std::size_t per_search = 28;
constexpr std::size_t per_sweep = 76 * per_search;
constexpr std::size_t final_search = 4 * per_sweep;
constexpr std::size_t final_start = final_search + 8;

// The first evaluation of the search of trial h of input e in the sweep that starts at `sweep`.
std::size_t trial_search(std::size_t sweep, int32_t e, int32_t h) {
    return sweep + per_search * static_cast<std::size_t>(1 + e * 25 + h);
}

TEST(InputAnnealer, DecisionRunsFourSweepsAndTheFinalSearchInTheirOrder) {
    counting_net net(3, 1, 1);
    shape_like_the_controller(net);
    net.cell_energy = bowl_energy;
    ai::energy_trace_table trace;
    trace.column = 5;
    seed_random15(2024);
    annealer a(&net);
    a.run(&trace, dead_zone);

    const auto& ev = net.evaluations;
    ASSERT_EQ(ev.size(), 4 * 2128u + 36u);
    EXPECT_EQ(net.step_value_collections,
              (std::vector<std::size_t>{0, per_sweep, 2 * per_sweep, 3 * per_sweep, final_search}));
    EXPECT_EQ(net.classify_passes, std::vector<std::size_t>{ev.size()});

    // The sweeps: every evaluation with values and the inner flag, none traced; within each
    // search of an input trial, the start (a baseline for trial 0 only) and the evaluation at the
    // best values carry an entry.
    for (std::size_t s = 0; s < 4; ++s) {
        const std::size_t sweep = s * per_sweep;
        int32_t with_target = 0;
        for (std::size_t i = sweep; i < sweep + per_sweep; ++i) {
            ASSERT_TRUE(ev[i].with_values && ev[i].flag && !ev[i].traced) << i;
            with_target += ev[i].with_target ? 1 : 0;
        }
        EXPECT_EQ(with_target, 75 + 3) << "sweep " << s;
        for (int32_t e = 0; e < 3; ++e) {
            EXPECT_TRUE(ev[trial_search(sweep, e, 0)].with_target);
            EXPECT_FALSE(ev[trial_search(sweep, e, 1)].with_target);
            EXPECT_TRUE(ev[trial_search(sweep, e, 7) + 26].with_target);
        }
    }

    // The test series: input 0 at 0.0 and 1.0, the output at -0.28, 0.0, 0.28, 1.2, columns 1 to
    // 8, the inner flag; the other inputs at their values.
    const float series_outputs[4] = {-0.28f, 0.0f, 0.28f, 1.2f};
    for (int32_t t = 0; t < 2; ++t) {
        for (int32_t q = 0; q < 4; ++q) {
            const evaluation_record& r = ev[final_search + static_cast<std::size_t>(4 * t + q)];
            EXPECT_EQ(r.inputs, (std::vector<float>{t == 0 ? 0.0f : 1.0f, 0.5f, 0.9f}));
            EXPECT_EQ(r.outputs[0], series_outputs[q]);
            EXPECT_TRUE(r.traced && r.flag && r.with_values && !r.with_target);
            EXPECT_EQ(r.trace_column, q + 4 * t + 1);
        }
    }
    // The search itself: input 0 back on its value, the final flag, untraced but for the
    // evaluation at the best values, which fills column 0.
    for (std::size_t i = final_start; i < ev.size(); ++i) {
        EXPECT_EQ(ev[i].inputs, net.input_values) << i;
        EXPECT_FALSE(ev[i].flag) << i;
        EXPECT_EQ(ev[i].traced, i == final_start + 26) << i;
    }
    EXPECT_EQ(ev[final_start + 26].trace_column, 0);
    EXPECT_EQ(trace.column, 0);
    EXPECT_EQ(net.input_trials, net.input_values);

    // The output's table: the start and then its 25 trials, levels relative to the lowest.
    const table& out = *net.output_record(0);
    const std::vector<float> out_keys = keys_of(out);
    ASSERT_EQ(out_keys.size(), 25u);
    EXPECT_EQ(out_keys[0], ev[final_start].outputs[0]);
    float lowest = ev[final_start + 1].energy;
    for (int32_t v = 0; v < 25; ++v) {
        EXPECT_EQ(out_keys[v], ev[final_start + 1 + v].outputs[0]) << v;
        lowest = std::min(lowest, ev[final_start + 1 + v].energy);
    }
    const std::vector<float> out_levels = levels_of(out);
    for (int32_t v = 0; v < 25; ++v) {
        EXPECT_TRUE(same_float(out_levels[v], ev[final_start + 1 + v].energy - lowest)) << v;
    }
    EXPECT_EQ(out.lowest_level, 0.0f);
    EXPECT_EQ(ev[final_start + 26].outputs[0], out.best_key);

    // The inputs' tables are the fourth sweep's: 25 keys in the order tried, the first the
    // input's value, one value per operant and per input in every entry; scaled so that the
    // excesses add up to the operant's difference.
    float excesses = 0.0f;
    for (int32_t e = 0; e < 3; ++e) {
        const table& t = *net.input_record(e);
        const std::vector<float> keys = keys_of(t);
        ASSERT_EQ(keys.size(), 25u);
        EXPECT_EQ(keys[0], net.input_values[e]);
        for (int32_t h = 0; h < 25; ++h) {
            EXPECT_EQ(keys[h], ev[trial_search(3 * per_sweep, e, h)].inputs[e]) << e << " " << h;
            EXPECT_EQ(t.levels.at_uncached(h)->values.size(), 4);
        }
        EXPECT_EQ(t.value_count(), 4);
        EXPECT_EQ(t.lowest_level, 0.0f);
        const std::vector<float> levels = levels_of(t);
        EXPECT_EQ(*std::min_element(levels.begin(), levels.end()), 0.0f);
        excesses += t.current_level;
    }
    EXPECT_NEAR(excesses, 0.7f, 1e-5f);
}

TEST(InputAnnealer, InputTablesHoldEachTrialsEnergyChangesAndStayUnscaledWhenNoExcessRemains) {
    // Energy: the operant 1.0 whatever the output; input i (x_i − its value)². Trial 0 of every
    // input is its best, so every excess is 0.0 and the tables are not scaled; the output's table
    // is flat, its excess 0.0, and the decision gives it 0.0 without asking the callback.
    counting_net net(3, 1, 1);
    shape_like_the_controller(net);
    net.output_predictions = {0.7f};
    net.cell_energy = [](const counting_net& n, int32_t k) {
        if (k == 0) {
            return 1.0f;
        }
        const float d = n.input_trials[k - 1] - n.input_values[k - 1];
        return d * d;
    };
    int32_t callbacks = 0;
    seed_random15(77);
    annealer a(&net);
    a.run(nullptr, [&callbacks](float x, int32_t) {
        ++callbacks;
        return x;
    });

    for (int32_t e = 0; e < 3; ++e) {
        const table& t = *net.input_record(e);
        const float v = net.input_values[e];
        EXPECT_EQ(t.best_key, v);
        EXPECT_EQ(t.current_level, 0.0f);
        EXPECT_EQ(t.lowest_level, 0.0f);
        for (int32_t h = 0; h < 25; ++h) {
            const entry& level = *t.levels.at_uncached(h);
            const float d = level.key - v;
            const float change = d * d;
            // The values: the change of each cell's energy against trial 0 with the output at its
            // prediction: only input e's own energy changes.
            std::vector<float> expected = {0.0f, 0.0f, 0.0f, 0.0f};
            expected[1 + e] = change;
            EXPECT_EQ(values_of_uncached(level), expected) << e << " " << h;
            EXPECT_TRUE(same_float(level.level, (1.0f + change) - 1.0f)) << e << " " << h;
        }
    }
    EXPECT_EQ(net.output_trials[0], 0.0f);
    EXPECT_EQ(net.output_record(0)->current_level, 0.0f);
    EXPECT_EQ(callbacks, 0);
}

TEST(InputAnnealer, RunWithoutInputsIsOneFinalSearchWithoutValues) {
    struct {
        bool traced;
        std::size_t evaluations;
    } const cases[] = {{true, 28}, {false, 27}};
    for (const auto& c : cases) {
        counting_net net(0, 1, 1);
        net.output_predictions = {0.4f};
        net.cell_energy = bowl_energy;
        ai::energy_trace_table trace;
        seed_random15(5);
        annealer a(&net);
        a.run(c.traced ? &trace : nullptr, dead_zone);

        EXPECT_EQ(net.evaluations.size(), c.evaluations) << c.traced;
        EXPECT_TRUE(net.step_value_collections.empty());
        EXPECT_EQ(net.classify_passes, std::vector<std::size_t>{c.evaluations});
        int32_t traced = 0;
        for (const evaluation_record& r : net.evaluations) {
            EXPECT_FALSE(r.with_values || r.with_target || r.flag);
            traced += r.traced ? 1 : 0;
            if (r.traced) {
                EXPECT_EQ(r.trace_column, 0);
            }
        }
        EXPECT_EQ(traced, c.traced ? 1 : 0);
        EXPECT_EQ(net.output_record(0)->levels.size(), 25);
    }
}

TEST(InputAnnealer, InnerSearchAtOrBelowTheStopEnergyEvaluatesThreeTimes) {
    struct {
        float energy;
        std::size_t evaluations;
    } const cases[] = {
        {0.0f, 3},    {-0.0f, 3}, {-1.0f, 3}, {-std::numeric_limits<float>::infinity(), 3},
        {1e-30f, 53}, {nan, 53},  {2.0f, 53},
    };
    for (const auto& c : cases) {
        counting_net net(0, 2, 1);
        net.output_predictions = {0.4f, -0.1f};
        net.cell_energy = [&c](const counting_net&, int32_t) { return c.energy; };
        entry values;
        seed_random15(9);
        annealer a(&net);
        a.search_outputs_inner(values);
        EXPECT_EQ(net.evaluations.size(), c.evaluations) << c.energy;
        if (c.evaluations == 3) {
            // No output was tried: both stand at their predictions in every evaluation.
            for (const evaluation_record& r : net.evaluations) {
                EXPECT_EQ(r.outputs, net.output_predictions) << c.energy;
            }
        }
        EXPECT_EQ(net.output_trials, net.output_predictions) << c.energy;
        EXPECT_TRUE(net.classify_passes.empty());
    }
}

TEST(InputAnnealer, DecisionKeepsOnlyTheLowestEstimatesAndTiesGoToTheSmallerCandidate) {
    // Four outputs and no input. Outputs 0 to 2 change the energy, output 3 does not (a flat
    // table: excess 0.0, never searched). The callback answers outputs 0 and 1 with their table's
    // best key, which every candidate estimates at 0.0 (all tie, so the smallest candidate wins),
    // and output 2 with its prediction, which estimates at its excess (above 0.0): only outputs 0
    // and 1 keep their chosen value.
    counting_net net(0, 4, 1);
    net.output_predictions = {1.2f, 1.2f, 1.2f, 0.4f};
    net.cell_energy = [](const counting_net& n, int32_t) {
        float e = 1.0f;
        for (int32_t o = 0; o < 3; ++o) {
            const float d = n.output_trials[o] - 0.5f;
            e = e + 10.0f * d * d;
        }
        return e;
    };
    std::vector<std::vector<float>> asked(4);
    seed_random15(31);
    annealer a(&net);
    a.run(nullptr, [&net, &asked](float x, int32_t o) {
        asked[o].push_back(x);
        return o < 2 ? net.output_record(o)->best_key : net.output_predictions[o];
    });

    ASSERT_GE(net.output_record(2)->current_level, 0.003f);
    EXPECT_EQ(net.output_record(3)->current_level, 0.0f);
    for (int32_t o = 0; o < 3; ++o) {
        EXPECT_EQ(asked[o].size(), 25u) << o;
    }
    EXPECT_TRUE(asked[3].empty());
    EXPECT_EQ(net.output_trials[0], *std::min_element(asked[0].begin(), asked[0].end()));
    EXPECT_EQ(net.output_trials[1], *std::min_element(asked[1].begin(), asked[1].end()));
    EXPECT_EQ(net.output_trials[2], 0.0f);
    EXPECT_EQ(net.output_trials[3], 0.0f);
}

TEST(InputAnnealer, DeadZoneCandidatesTieAndTheSmallestOfThemIsChosen) {
    // One output, no input, energy lowest at 0.0 and the prediction at 1.0: a move to 0.0 is the
    // best estimate, and every candidate in the dead zone is estimated as that move.
    counting_net net(0, 1, 1);
    net.output_predictions = {1.0f};
    net.cell_energy = [](const counting_net& n, int32_t) {
        const float y = n.output_trials[0];
        return 1.0f + 10.0f * y * y;
    };
    std::vector<float> asked;
    seed_random15(8);
    annealer a(&net);
    a.run(nullptr, [&asked](float x, int32_t o) {
        asked.push_back(x);
        return dead_zone(x, o);
    });

    // The reference: each candidate's estimate from the output's new table, the lowest estimate,
    // and the smallest candidate that reaches it.
    const table& t = *net.output_record(0);
    ASSERT_EQ(asked.size(), 25u);
    float best = std::numeric_limits<float>::infinity();
    for (const float k : asked) {
        best = std::min(best, t.min_level_estimate(dead_zone(k, 0), 1.0f));
    }
    std::vector<float> reaching;
    for (const float k : asked) {
        if (t.min_level_estimate(dead_zone(k, 0), 1.0f) == best) {
            reaching.push_back(k);
        }
    }
    ASSERT_GE(reaching.size(), 2u) << "the seed must draw two candidates in the dead zone";
    for (const float k : reaching) {
        EXPECT_TRUE(k >= -0.25f && k <= 0.25f) << k;
    }
    EXPECT_EQ(net.output_trials[0], *std::min_element(reaching.begin(), reaching.end()));
}

// A random move by hand: u := a draw in [-1, 1); below 0 between low and the centre, else
// between the centre and high.
float moved(float centre, int32_t r) {
    const float u = random_in_range(-1.0f, 1.0f, r);
    return u < 0.0f ? linear_map(u, -0.25f, centre, -1.0f, 0.0f)
                    : linear_map(u, centre, 1.25f, 0.0f, 1.0f);
}

TEST(InputAnnealer, NanEnergiesAreNeverBestNorAccepted) {
    // Every energy NaN: the search never moves its centre from the random start, and the start
    // stays the best value. The draws of a final search without inputs: the start, then per
    // trial its move (trials 1 to 24) and its acceptance draw.
    const std::vector<int32_t> script = {20000, 3000, 29000, 11000, 31000, 500, 17000};
    int32_t drawn = 0;
    counting_net net(0, 1, 1);
    net.output_predictions = {0.4f};
    net.cell_energy = [](const counting_net&, int32_t) { return nan; };
    ai::input_annealer<counting_net, scripted_random> a(&net, scripted_random{&script, &drawn});
    a.run(nullptr, dead_zone);

    const float start = random_in_range(-0.25f, 1.25f, script[0]);
    const std::vector<float> keys = keys_of(*net.output_record(0));
    ASSERT_EQ(keys.size(), 25u);
    EXPECT_EQ(keys[0], start);
    for (std::size_t v = 1; v < 25; ++v) {
        EXPECT_TRUE(same_float(keys[v], moved(start, script[(2 * v) % script.size()]))) << v;
    }
    EXPECT_EQ(net.output_record(0)->best_key, start);

    // An input whose trial 0 (its own value) measures NaN: a later trial is the best.
    counting_net one(1, 1, 1);
    one.input_values = {0.2f};
    one.input_trials = {0.2f};
    one.cell_energy = [](const counting_net& n, int32_t k) {
        if (k == 0 || n.input_trials[0] == 0.2f) {
            return k == 0 ? 1.0f : nan;
        }
        const float d = n.input_trials[0] - 0.5f;
        return d * d;
    };
    seed_random15(3);
    annealer b(&one);
    b.run(nullptr, dead_zone);
    const table& t = *one.input_record(0);
    EXPECT_NE(t.best_key, 0.2f);
    EXPECT_TRUE(std::isnan(t.levels.at_uncached(0)->level));
    const std::vector<float> keys_one = keys_of(t);
    const std::vector<float> levels_one = levels_of(t);
    const auto best = std::find(keys_one.begin(), keys_one.end(), t.best_key);
    ASSERT_NE(best, keys_one.end());
    EXPECT_EQ(levels_one[static_cast<std::size_t>(best - keys_one.begin())], 0.0f);
}

TEST(InputAnnealer, RandomMovesStayOnTheirSideOfTheCentre) {
    // u = r / 16384 − 1: r 0 gives -1, 8192 -0.5, 16384 0, 24576 0.5, 32767 0.99993896484375.
    struct {
        float centre;
        int32_t r;
        float expected;
    } const cases[] = {
        {-0.25f, 0, -0.25f},
        {-0.25f, 8192, -0.25f},
        {-0.25f, 16384, -0.25f},
        {-0.25f, 24576, 0.5f},
        {-0.25f, 32767, 1.249908447265625f},
        {0.75f, 0, -0.25f},
        {0.75f, 8192, 0.25f},
        {0.75f, 16384, 0.75f},
        {0.75f, 24576, 1.0f},
        {0.75f, 32767, 1.249969482421875f},
        {1.25f, 0, -0.25f},
        {1.25f, 8192, 0.5f},
        {1.25f, 16384, 1.25f},
        {1.25f, 24576, 1.25f},
        {1.25f, 32767, 1.25f},
        // A centre outside the range moves outside it on that side.
        {2.25f, 24576, 1.75f},
    };
    for (const auto& c : cases) {
        const std::vector<int32_t> script = {c.r};
        int32_t drawn = 0;
        counting_net net(0, 0, 0);
        ai::input_annealer<counting_net, scripted_random> a(&net, scripted_random{&script, &drawn});
        EXPECT_TRUE(same_float(a.random_trial_value(c.centre), c.expected))
            << c.centre << " r=" << c.r;
        EXPECT_EQ(drawn, 1);
    }
    EXPECT_EQ(ai::search_range_low, -0.25f);
    EXPECT_EQ(ai::search_range_high, 1.25f);
}

TEST(InputAnnealer, AcceptanceAndTemperature) {
    struct {
        float current;
        float candidate;
        float T;
        float expected;
    } const cases[] = {
        {2.0f, 1.0f, 1.0f, 1.0f},
        {1.0f, 1.0f, 0.5f, 1.0f},  // ties accept
        {1.0f, 2.0f, 1.0f, 0.36787945f},
        {1.0f, 2.0f, 0.5f, 0.13533528f},
        {1.8446743e19f, 1.0f, 1.0f, 1.0f},
        {1.0f, std::numeric_limits<float>::infinity(), 1.0f, 0.0f},
        {nan, 1.0f, 1.0f, nan},
        {1.0f, nan, 1.0f, nan},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(same_float(ai::metropolis_acceptance(c.current, c.candidate, c.T), c.expected))
            << c.current << " " << c.candidate << " " << c.T;
    }
    EXPECT_EQ(ai::annealing_temperature(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(ai::annealing_temperature(24.0f / 25.0f), 0.38289288f);
}

TEST(InputAnnealer, HundredDecisionsLeaveNoBlockBehind) {
    counting_net net(3, 1, 1);
    shape_like_the_controller(net);
    net.cell_energy = bowl_energy;
    ai::energy_trace_table trace;
    seed_random15(11);
    const auto decide = [&net, &trace] {
        annealer a(&net);
        a.run(&trace, dead_zone);
        net.evaluations.clear();
        net.input_trial_calls.clear();
        net.output_trial_calls.clear();
        net.step_value_collections.clear();
        net.classify_passes.clear();
    };
    decide();
    const int64_t after_first = live_block_count();
    for (int i = 1; i < 100; ++i) {
        decide();
    }
    EXPECT_EQ(live_block_count(), after_first);
    EXPECT_EQ(net.input_trials, net.input_values);
}

TEST(InputAnnealer, EmptyCallbackThrowsOutOfTheDecisionAndLeaksNothing) {
    const int64_t before = live_block_count();
    {
        counting_net net(0, 1, 1);
        net.output_predictions = {1.0f};
        net.cell_energy = [](const counting_net& n, int32_t) {
            const float y = n.output_trials[0];
            return 1.0f + 10.0f * y * y;
        };
        seed_random15(4);
        annealer a(&net);
        EXPECT_THROW(a.run(nullptr, ai::annealing_callback()), std::bad_function_call);
        EXPECT_EQ(net.output_record(0)->levels.size(), 25);
    }
    EXPECT_EQ(live_block_count(), before);
}

TEST(InputAnnealer, TrialValuesByKindAndTheTotalCount) {
    counting_net net(2, 2, 1);
    annealer a(&net);
    EXPECT_EQ(a.total_count(), 4);
    EXPECT_EQ(annealer::compiled_in_number(), 75);
    a.set_trial_value(1, 0.5f, -1);  // output 1
    a.set_trial_value(2, 0.6f, -1);  // input 0
    a.set_trial_value(3, 0.7f, -1);  // input 1
    a.set_trial_value(0, 0.8f, 1);   // output 0
    a.set_trial_value(1, 0.9f, 2);   // input 1
    a.set_trial_value(0, 1.0f, 5);   // nothing
    a.set_trial_value(0, 1.0f, 0);   // nothing
    EXPECT_EQ(net.output_trials, (std::vector<float>{0.8f, 0.5f}));
    EXPECT_EQ(net.input_trials, (std::vector<float>{0.6f, 0.9f}));
    ASSERT_EQ(net.input_trial_calls.size(), 3u);
    for (const auto& call : net.input_trial_calls) {
        EXPECT_FALSE(call.flag);
    }
    EXPECT_EQ(net.output_trial_calls.size(), 2u);
}

TEST(InputAnnealer, TheWeightedInputTrialSetterHandsTheNetEveryArgument) {
    counting_net net(2, 1, 1);
    annealer a(&net);
    a.set_input_trial_value_weighted(1, 0.25f, false, 3.0f);
    a.set_input_trial_value_weighted(0, 0.75f, true, 0.5f);
    ASSERT_EQ(net.input_trial_calls.size(), 2u);
    EXPECT_EQ(net.input_trial_calls[0].index, 1);
    EXPECT_EQ(net.input_trial_calls[0].value, 0.25f);
    EXPECT_FALSE(net.input_trial_calls[0].flag);
    EXPECT_EQ(net.input_trial_calls[1].index, 0);
    EXPECT_EQ(net.input_trial_calls[1].value, 0.75f);
    EXPECT_TRUE(net.input_trial_calls[1].flag);
    EXPECT_EQ(net.input_trial_weights, (std::vector<float>{3.0f, 0.5f}));
}

}  // namespace
