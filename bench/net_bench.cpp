// The cost of the net's whole-population operations on its pipeline structures: building the four
// roots, sizing them to a controller's counts and releasing everything again, and the advance and
// the clearing of the cell states over the cells of a sized net.
#include <benchmark/benchmark.h>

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

void BM_AdvanceEveryCell(benchmark::State& state) {
    ai::build_pipelines();
    size_like_the_controller();
    for (auto _ : state) {
        linked_list::for_each_element(*inputs_pipeline, [](auto& cell) { cell.advance(); });
        linked_list::for_each_element(*outputs_pipeline, [](auto& cell) { cell.advance(); });
        linked_list::for_each_element(*operants_pipeline, [](auto& cell) { cell.advance(); });
        benchmark::ClobberMemory();
    }
    ai::free_pipelines();
}
BENCHMARK(BM_AdvanceEveryCell);

void BM_ClearEveryCellState(benchmark::State& state) {
    ai::build_pipelines();
    size_like_the_controller();
    for (auto _ : state) {
        linked_list::for_each_element(*inputs_pipeline, [](auto& cell) { cell.clear_states(); });
        linked_list::for_each_element(*outputs_pipeline, [](auto& cell) { cell.clear_states(); });
        linked_list::for_each_element(*operants_pipeline, [](auto& cell) { cell.clear_states(); });
        benchmark::ClobberMemory();
    }
    ai::free_pipelines();
}
BENCHMARK(BM_ClearEveryCellState);

}  // namespace
