// The cost of the net's whole-population operations on its pipeline structures: building the four
// roots, sizing them to a controller's counts and releasing everything again, and the net's
// end-of-step advance and clearing of the cell states (under the net's lock) over a sized net.
#include <benchmark/benchmark.h>

#include "net/net_object.h"
#include "net/pipeline_roots.h"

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

}  // namespace
