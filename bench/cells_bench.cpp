// The cost of the net's energy as the input annealing measures it thousands of times per
// decision: the operant and input sums of one evaluation over a net sized like the controller's
// (8 inputs, 1 operant), each input with a table of 25 entries as the annealing leaves it, plain
// and traced; and the estimate of one table.
#include <benchmark/benchmark.h>

#include "net/cells/energy_levels.h"

namespace {

constexpr int table_entries = 25;

// A table of 25 entries with keys spread over the annealing's range and levels below and above
// the current level.
void fill_table(ai::operant_input_energy_levels_struct& table) {
    table.set_level_count(table_entries);
    for (int i = 0; i < table_entries; ++i) {
        ai::operant_input_energy_level_struct& entry = *table.levels.at(i);
        entry.key = -0.25f + 0.0625f * static_cast<float>(i);
        entry.level = static_cast<float>(i % 7) * 0.25f;
    }
    table.current_level = 0.75f;
}

// The operant and input lists of a net sized like the controller's, released at the end.
struct evaluated_net {
    pipelines::operants_root operants;
    pipelines::inputs_root inputs;

    evaluated_net() {
        operants.grow_to(1);
        inputs.grow_to(8);
        operants.at(0)->reference() = ai::cell_value(0.5f, 1.0f);
        operants.at(0)->value() = ai::cell_value(0.25f, 1.0f);
        for (int a = 0; a < 8; ++a) {
            inputs.at(a)->trial_value() = ai::cell_value(0.125f * static_cast<float>(a), 1.0f);
            fill_table(inputs.at(a)->energy_levels());
        }
    }
    ~evaluated_net() {
        operants.clear();
        inputs.clear();
    }
    evaluated_net(const evaluated_net&) = delete;
    evaluated_net& operator=(const evaluated_net&) = delete;
};

void BM_EnergySums(benchmark::State& state) {
    evaluated_net net;
    for (auto _ : state) {
        const float e1 = ai::sum_energy_levels(net.operants, 0, nullptr);
        const float e2 = ai::sum_energy_levels(net.inputs, 0, nullptr);
        benchmark::DoNotOptimize(e1 + e2);
    }
}
BENCHMARK(BM_EnergySums);

void BM_EnergySumsTraced(benchmark::State& state) {
    evaluated_net net;
    ai::energy_trace_table trace;
    for (auto _ : state) {
        trace.row_count = 0;
        const float e1 = ai::sum_energy_levels(net.operants, 0, &trace);
        const float e2 = ai::sum_energy_levels(net.inputs, 0, &trace);
        benchmark::DoNotOptimize(e1 + e2);
    }
}
BENCHMARK(BM_EnergySumsTraced);

void BM_MinLevelEstimate(benchmark::State& state) {
    ai::operant_input_energy_levels_struct table;
    fill_table(table);
    float a = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(table.min_level_estimate(a, 0.5f));
        a = a < 1.0f ? a + 0.01f : 0.0f;
    }
    table.free_levels();
}
BENCHMARK(BM_MinLevelEstimate);

}  // namespace
