// The cost of the net's whole-population operations on its pipeline structures: building the four
// roots, sizing them to a controller's counts and releasing everything again, and the net's
// end-of-step advance and clearing of the cell states (under the net's lock) over a sized net;
// and, on the controller's net (3 inputs, 1 output, 1 operant), one scripted step (the
// controller's main work without the annealing), one evaluation of the annealing and one whole
// decision (the annealing entry: 8,548 evaluations, with the decision's evaluation memo and
// without it), each after 10, 1,000 and 10,000 steps of learning.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "net/evaluation_memo.h"
#include "net/net_object.h"
#include "net/pipeline_roots.h"
#include "net/records/prediction_walks.h"
#include "tests/net/scripted_steps.h"

namespace {

// The counts the controller sets: 8 inputs, 1 output, 1 operant.
void size_like_the_controller() {
    ai::resize_input_cells(8);
    ai::resize_output_cells(1);
    ai::resize_operant_cells(1);
}

void BM_BuildSizeAndFreePipelines(benchmark::State& state) {
    for (auto _ : state) {
        ai::build_pipelines();
        size_like_the_controller();
        benchmark::DoNotOptimize(inputs_pipeline->head);
        ai::free_pipelines();
    }
}
BENCHMARK(BM_BuildSizeAndFreePipelines);

// A net object sized like the controller's.
void size_net_like_the_controller(ai::operant_net& net) {
    net.set_input_count(8);
    net.set_output_count(1);
    net.set_operant_count();
}

void BM_AdvanceStep(benchmark::State& state) {
    ai::operant_net net;
    size_net_like_the_controller(net);
    for (auto _ : state) {
        net.advance_step();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AdvanceStep);

void BM_ClearCellStates(benchmark::State& state) {
    ai::operant_net net;
    size_net_like_the_controller(net);
    for (auto _ : state) {
        net.clear_cell_states();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ClearCellStates);

// The controller's net after `learned` scripted steps, published as the global net.
std::unique_ptr<ai::operant_net> learned_net(int32_t learned) {
    net_instance = nullptr;
    auto net = net_script::controller_net();
    net_instance = net.get();
    net_script::scripted_steps(*net, 0, learned);
    return net;
}

// What the net holds after the learning: its classifiers (splitters, and all lists).
void count_classifiers(benchmark::State& state) {
    state.counters["splitter_classifiers"] =
        static_cast<double>(net_script::classifier_count(false));
    state.counters["classifiers"] = static_cast<double>(net_script::classifier_count(true));
}

// One scripted step after state.range(0) steps of learning. A step learns, so the net is trained
// again from the start (outside the timing) once it has run a hundredth more steps than asked
// (at least one more): every timed step lies within 1% of the learning asked for.
void BM_ScriptedStepAfterLearning(benchmark::State& state) {
    const auto learned = static_cast<int32_t>(state.range(0));
    const int32_t drift = std::max(1, learned / 100);
    std::unique_ptr<ai::operant_net> net;
    int32_t t = 0;
    for (auto _ : state) {
        if (net == nullptr || t >= learned + drift) {
            state.PauseTiming();
            net.reset();
            net = learned_net(learned);
            t = learned;
            state.ResumeTiming();
        }
        net_script::scripted_step(*net, t++);
    }
    count_classifiers(state);
    net.reset();
    net_instance = nullptr;
}
BENCHMARK(BM_ScriptedStepAfterLearning)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);

// One evaluation of the annealing (the form with values, no trace) after state.range(0) steps of
// learning, at the start of the next step as the annealing meets it: the step's pass run, the
// predictions of the update-output-lines pass and of the annealing's association pass collected,
// trial values set. An evaluation changes nothing that the next one reads.
void BM_EvaluationAfterLearning(benchmark::State& state) {
    auto net = learned_net(static_cast<int32_t>(state.range(0)));
    const float flags[8] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    net->set_operant_value(ai::cell_value(0.25f, 1.0f));
    net->set_operant_reference(ai::cell_value(0.1f, 1.0f), ai::cell_value(0.0f, 0.0f));
    net->set_pipeline_inputs<8>(flags);
    net->net_level2_pass();
    net->update_output_lines_pass();
    net->select_assoc_pass(ai::step_mode_anneal, false);
    for (int32_t k = 0; k < 3; ++k) {
        net->set_input_trial_value(k, 0.5f, false);
    }
    net->set_output_trial_value(0, 0.9f);
    ai::operant_input_energy_level_struct values;
    net->collect_step_values(values);
    for (auto _ : state) {
        benchmark::DoNotOptimize(net->run_main_step_with_values(values, nullptr, false, nullptr));
    }
    count_classifiers(state);
    values.release();
    net.reset();
    net_instance = nullptr;
}
BENCHMARK(BM_EvaluationAfterLearning)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kNanosecond);

// One decision after state.range(0) steps of learning, as the controller's step meets it: the
// step's pass, the update step and the update-output-lines pass run, then the annealing entry
// with the controller's trace and a dead-zone callback, its evaluations with the decision's
// memo (state.range(1) = 1) or all plain (0), side by side in one run. Every decision starts
// from the same net but for the tables and the class histories that the decisions before it
// left.
void BM_DecisionAfterLearning(benchmark::State& state) {
    ai::evaluation_memo_setting =
        state.range(1) != 0 ? ai::evaluation_memo_mode::on : ai::evaluation_memo_mode::off;
    auto net = learned_net(static_cast<int32_t>(state.range(0)));
    net_script::step_to_decision(*net);
    ai::energy_trace_table trace;
    const ai::annealing_callback dead_zone = [](float x, int32_t) {
        return (x < -0.25f || x > 0.25f) ? x : 0.0f;
    };
    for (auto _ : state) {
        net->anneal_inputs(&trace, dead_zone);
        benchmark::DoNotOptimize(net->output_prediction_value(0));
    }
    count_classifiers(state);
    net.reset();
    net_instance = nullptr;
    ai::evaluation_memo_setting = ai::evaluation_memo_mode::on;
}
BENCHMARK(BM_DecisionAfterLearning)
    ->ArgNames({"learned", "memo"})
    ->ArgsProduct({{10, 1000, 10000}, {0, 1}})
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

}  // namespace
