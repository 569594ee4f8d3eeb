// Taking and returning a pool page against a heap block of the same size: what a request with
// pool_hint set costs (the net's loaders set it while they load pointers) beside the heap.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "runtime/allocation_hints.h"
#include "runtime/memory_manager.h"

static void BM_PoolTakeAndReturnPage(benchmark::State& state) {
    for (auto _ : state) {
        thread_allocation_hints.pool_hint = 12;
        void* page = allocate_with_hints(pool_page_size);
        benchmark::DoNotOptimize(page);
        thread_allocation_hints.free_check_bits = 12;
        release_with_hints(page);
        thread_allocation_hints.free_check_bits = 0;
    }
}
BENCHMARK(BM_PoolTakeAndReturnPage);

static void BM_MallocAndFree4096(benchmark::State& state) {
    for (auto _ : state) {
        void* block = std::malloc(4096);
        benchmark::DoNotOptimize(block);
        std::free(block);
    }
}
BENCHMARK(BM_MallocAndFree4096);
