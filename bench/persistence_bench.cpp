// The net file's speed: saving a large filled net into an archive in memory and loading it back
// (with every check the reader makes), with the cell values and wrapped floats in element runs
// and one by one, beside a plain copy of the same number of bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/pipeline_roots.h"
#include "persistence/archive_parts.h"
#include "persistence/net_file_passes.h"
#include "tests/persistence/net_archives.h"
#include "tests/persistence/net_filler.h"

namespace {

using persistence_test::save;

// A large net: four inputs and outputs, a quarter of the association cells with twelve
// classifiers on each side, ten on each side of every operant line cell, full energy tables.
void fill_large_net() {
    persistence_test::fill_plan plan;
    plan.filled_splitters = 256;
    plan.classifiers_per_side = 12;
    plan.line_classifiers = 10;
    plan.levels = 145;
    plan.values = 100;
    persistence_test::net_filler(1u).fill(plan);
}

// state.range(0): 1 archives the cell values and wrapped floats in element runs (the net file's
// way), 0 one by one through the library (the same bytes), side by side in one run.
void use_element_runs(benchmark::State& state) {
    persistence::archive_float_runs = state.range(0) != 0;
}

void BM_SaveLargeNet(benchmark::State& state) {
    fill_large_net();
    use_element_runs(state);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string file = save(ai::global_net_roots());
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["file_bytes"] = static_cast<double>(bytes);
    ai::free_pipelines();
    persistence::archive_float_runs = true;
}
BENCHMARK(BM_SaveLargeNet)->ArgName("runs")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LoadLargeNet(benchmark::State& state) {
    fill_large_net();
    const std::string file = save(ai::global_net_roots());
    ai::free_pipelines();
    use_element_runs(state);
    for (auto _ : state) {
        const ai::net_roots loaded = persistence_test::load(file);
        state.PauseTiming();
        persistence_test::release(loaded);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
    state.counters["file_bytes"] = static_cast<double>(file.size());
    persistence::archive_float_runs = true;
}
BENCHMARK(BM_LoadLargeNet)->ArgName("runs")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The plain copy of as many bytes as the large net's file holds.
void BM_CopyTheSameNumberOfBytes(benchmark::State& state) {
    fill_large_net();
    const std::string file = save(ai::global_net_roots());
    ai::free_pipelines();
    std::vector<char> copy(file.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), file.data(), file.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
    state.counters["file_bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_CopyTheSameNumberOfBytes)->Unit(benchmark::kMillisecond);

}  // namespace
