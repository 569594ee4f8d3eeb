// The entry point of every benchmark program: builds the page pool first, as the server does.
#include <benchmark/benchmark.h>

#include "runtime/memory_manager.h"

int main(int argc, char** argv) {
    init_memory_manager();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
