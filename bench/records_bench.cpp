// The cost of taking the net's records into use and giving them back: building and releasing an
// output cell's echoline structure (ten lists, 53 cells, one item each) and an operant cell's
// futureline structure, and a pass's descent through argument records, one slot appended per
// level with one slot replaced on the way.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "net/records/element_records.h"
#include "net/records/pass_args.h"

namespace {

void BM_EcholineStructureInitAndRelease(benchmark::State& state) {
    auto classifier = std::make_unique<pipelines::input_classifier<3>>();
    for (auto _ : state) {
        classifier->init();
        benchmark::DoNotOptimize(classifier->echolines.ring.head);
        classifier->destroy();
    }
}
BENCHMARK(BM_EcholineStructureInitAndRelease);

void BM_FuturelineStructureInitAndRelease(benchmark::State& state) {
    auto structure = std::make_unique<pipelines::futureline_structure<13>>();
    for (auto _ : state) {
        structure->init();
        benchmark::DoNotOptimize(structure->futurelines.head);
        structure->destroy();
    }
}
BENCHMARK(BM_FuturelineStructureInitAndRelease);

void BM_PassArgsDescentOfEightLevels(benchmark::State& state) {
    int32_t variables[9] = {};
    for (auto _ : state) {
        benchmark::DoNotOptimize(variables);
        const auto record = pipelines::pass_args<int32_t*>(&variables[0])
                                .with_appended_slot(&variables[1])
                                .with_appended_slot(&variables[2])
                                .with_appended_slot(&variables[3])
                                .with_appended_slot(&variables[4])
                                .with_appended_slot(&variables[5])
                                .with_appended_slot(&variables[6])
                                .with_appended_slot(&variables[7])
                                .with_replaced_slot<2>(&variables[8]);
        benchmark::DoNotOptimize(record.slot<2>());
        benchmark::DoNotOptimize(record.slot<7>());
    }
}
BENCHMARK(BM_PassArgsDescentOfEightLevels);

}  // namespace
